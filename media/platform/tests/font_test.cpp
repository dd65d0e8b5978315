/*
 * Tests the font layer. CodeToUnicode reads character codes through each character set's code
 * page, GlyphRowPitch pads bitmap rows, and OpenFont with GlyphOutline gives metrics and bitmaps.
 * The TestFontTest cases switch to the test backend in SetUp and back in TearDown, so their glyphs
 * follow TestFontBit and TestFontLevel. The SystemFontTest cases pick the system backend
 * themselves. Glyphs are fetched in two calls, the size with no buffer and then the bits, as Fetch
 * does.
 */
#include "media/platform/font.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using plat::GlyphFormat;
using plat::GlyphMetrics;

TEST(FontCodesTest, CodesReadThroughTheirCharacterSetsCodePage) {
  struct Case {
    int charset;
    uint32_t code;
    uint32_t character;
  } cases[] = {
      {plat::kShiftJisCharset, 0x41, 0x41},
      {plat::kShiftJisCharset, 0x5C, 0x5C},      // backslash, not yen
      {plat::kShiftJisCharset, 0x7E, 0x7E},
      {plat::kShiftJisCharset, 0xA1, 0xFF61},    // half-width katakana run from 0xA1...
      {plat::kShiftJisCharset, 0xDF, 0xFF9F},    // ...to 0xDF
      {plat::kShiftJisCharset, 0x81A1, 0x25A0},  // ■: lead × 256 + trail
      {plat::kShiftJisCharset, 0x955C, 0x8868},  // 表: a 0x5C trail byte
      {plat::kShiftJisCharset, 0x8140, 0x3000},
      {plat::kDefaultCharset, 0x889F, 0x4E9C},   // 亜: the default set reads code page 932
      {plat::kShiftJisCharset, 0x81, 0},         // a lone lead byte
      {plat::kShiftJisCharset, 0x80, 0},         // undefined single bytes
      {plat::kShiftJisCharset, 0xA0, 0},
      {plat::kShiftJisCharset, 0x8100, 0},       // a lead byte with a bad trail
      {plat::kShiftJisCharset, 0x4142, 0},       // two single bytes are no code
      {plat::kShiftJisCharset, 0x10000, 0},
      {plat::kHangeulCharset, 0xB0A1, 0xAC00},   // 가
      {plat::kChineseBig5Charset, 0xA440, 0x4E00},  // 一
      {plat::kGb2312Charset, 0xD2BB, 0x4E00},       // 一
      {0, 0x41, 0},                                 // a set the layer does not know
  };
  // A double-byte code is lead × 256 + trail. Codes above 0xFFFF, pairs of single-byte characters,
  // bad trails and unknown sets all give 0.
  for (const Case& c : cases) {
    EXPECT_EQ(plat::CodeToUnicode(c.charset, c.code), c.character)
        << c.charset << " " << std::hex << c.code;
  }
}

TEST(FontCodesTest, RowsArePaddedToFourBytes) {
  struct Case {
    GlyphFormat format;
    int width, pitch;
  } cases[] = {
      {GlyphFormat::Mono1, 1, 4},  {GlyphFormat::Mono1, 32, 4},  {GlyphFormat::Mono1, 33, 8},
      {GlyphFormat::Gray17, 1, 4}, {GlyphFormat::Gray17, 4, 4},  {GlyphFormat::Gray17, 5, 8},
      {GlyphFormat::Gray17, 12, 12},
  };
  // Mono1 is one bit per pixel and Gray17 one byte per pixel, and each row is rounded up to 4
  // bytes. A Mono1 width of 33 needs 5 bytes, so 8; a Gray17 width of 5 gives 8 and 12 stays 12.
  for (const Case& c : cases) EXPECT_EQ(plat::GlyphRowPitch(c.format, c.width), c.pitch) << c.width;
}

// The bitmap a glyph of `width` × `height` should have, from a pixel rule.
template <typename Pixel>
std::vector<unsigned char> Expected(GlyphFormat format, int width, int height, Pixel pixel) {
  const int pitch = plat::GlyphRowPitch(format, width);
  std::vector<unsigned char> bits(static_cast<size_t>(pitch) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int v = pixel(x, y);
      // Gray17 keeps one level byte per pixel. Mono1 sets bit 7 − x % 8 of byte x / 8, leftmost
      // pixel in the high bit, so x = 9 sets 0x40 in byte 1. Padding bytes stay 0.
      if (format == GlyphFormat::Gray17) {
        bits[y * pitch + x] = static_cast<unsigned char>(v);
      } else if (v != 0) {
        bits[y * pitch + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
      }
    }
  }
  return bits;
}

// Fetches a glyph as the glyph cache does: the size first, then the bits.
int Fetch(plat::Font& font, uint32_t code, GlyphFormat format, GlyphMetrics& glyph,
          std::vector<unsigned char>& bits) {
  const int size = font.GlyphOutline(code, format, glyph, nullptr, 0);
  if (size < 0) return size;
  // Filling with 0xCD makes any byte the font leaves unwritten differ from Expected's zero
  // padding.
  bits.assign(static_cast<size_t>(size), 0xCD);
  GlyphMetrics again;
  const int written = font.GlyphOutline(code, format, again, bits.data(), static_cast<uint32_t>(bits.size()));
  EXPECT_EQ(written, size);
  // The bits call must report the same box as the size call.
  EXPECT_EQ(again.blackBoxX, glyph.blackBoxX);
  return written;
}

class TestFontTest : public ::testing::Test {
 protected:
  void SetUp() override { backend_ = &plat::UseTestFontBackend(); }
  void TearDown() override { plat::UseSystemFontBackend(); }
  plat::TestFontBackend* backend_ = nullptr;
};

TEST_F(TestFontTest, MetricsFollowTheSizeAndWeight) {
  struct Case {
    int size, weight, charset;
    bool opens;
    int height, ascent, maxCharWidth;
  } cases[] = {
      {16, 400, plat::kShiftJisCharset, true, 16, 14, 17},
      {16, 600, plat::kShiftJisCharset, true, 16, 14, 18},  // bold widens by one
      {16, 0, plat::kDefaultCharset, true, 16, 14, 17},     // no weight reads as 400
      {0, 400, plat::kShiftJisCharset, true, 16, 14, 17},   // the default size
      {-12, 400, plat::kHangeulCharset, true, 12, 11, 12},  // a character height
      {1, 400, plat::kGb2312Charset, true, 1, 1, 1},
      {2048, 1000, plat::kChineseBig5Charset, true, 2048, 1792, 2177},
      {2049, 400, plat::kShiftJisCharset, false, 0, 0, 0},
      {-2049, 400, plat::kShiftJisCharset, false, 0, 0, 0},
      {16, 400, 0, false, 0, 0, 0},  // character sets the layer does not know
      {16, 400, 2, false, 0, 0, 0},
  };
  // A positive size is the cell height, a negative one a character height (−12 gives 12 with
  // ascent 11), and 0 means 16. Sizes past 2048 in either sign and unknown sets do not open. A
  // weight of 0 reads as 400.
  for (const Case& c : cases) {
    auto font = plat::OpenFont("ＭＳ 明朝", c.size, c.weight, false, c.charset);
    ASSERT_EQ(font != nullptr, c.opens) << c.size << " " << c.charset;
    if (!font) continue;
    const plat::FontMetrics m = font->Metrics();
    EXPECT_EQ(m.height, c.height) << c.size;
    EXPECT_EQ(m.ascent, c.ascent) << c.size;
    EXPECT_EQ(m.maxCharWidth, c.maxCharWidth) << c.size;
  }
}

TEST_F(TestFontTest, GlyphsFollowTheCode) {
  auto font = plat::OpenFont("", 16, 400, false, plat::kShiftJisCharset);
  auto bold = plat::OpenFont("", 16, 700, true, plat::kShiftJisCharset);
  ASSERT_TRUE(font && bold);
  struct Case {
    plat::Font* font;
    uint32_t code;
    GlyphFormat format;
    int size, boxX, boxY, originX, originY, advance;
  } cases[] = {
      {font.get(), 0x41, GlyphFormat::Mono1, 4 * 14, 6, 14, 1, 13, 8},
      {font.get(), 0x41, GlyphFormat::Gray17, 8 * 14, 6, 14, 1, 13, 8},
      {font.get(), 0x81A1, GlyphFormat::Gray17, 16 * 14, 14, 14, 1, 13, 16},
      {bold.get(), 0x81A1, GlyphFormat::Mono1, 4 * 14, 15, 14, 1, 13, 17},
      {font.get(), 0x20, GlyphFormat::Mono1, 0, 1, 1, 0, 0, 8},       // blank
      {font.get(), 0x8140, GlyphFormat::Gray17, 0, 1, 1, 0, 0, 16},  // blank
      {bold.get(), 0x20, GlyphFormat::Gray17, 0, 1, 1, 0, 0, 9},
  };
  // The expected size is pitch × box height. A 6-wide glyph has a Mono1 pitch of 4, so 4 × 14 =
  // 56, and a Gray17 pitch of 8, so 112; the 14-wide square's Gray17 pitch is 16, so 224. Blank
  // glyphs give size 0 and a 1 × 1 box, and their bits are skipped.
  for (const Case& c : cases) {
    GlyphMetrics g;
    std::vector<unsigned char> bits;
    ASSERT_EQ(Fetch(*c.font, c.code, c.format, g, bits), c.size) << std::hex << c.code;
    EXPECT_EQ(g.blackBoxX, c.boxX) << std::hex << c.code;
    EXPECT_EQ(g.blackBoxY, c.boxY) << std::hex << c.code;
    EXPECT_EQ(g.originX, c.originX) << std::hex << c.code;
    EXPECT_EQ(g.originY, c.originY) << std::hex << c.code;
    EXPECT_EQ(g.cellIncX, c.advance) << std::hex << c.code;
    if (c.size == 0) continue;
    const uint32_t code = c.code;
    EXPECT_EQ(bits, Expected(c.format, c.boxX, c.boxY, [&](int x, int y) {
                return c.format == GlyphFormat::Gray17 ? plat::TestFontLevel(code, x, y)
                                                       : plat::TestFontBit(code, x, y) ? 1 : 0;
              })) << std::hex << c.code;
  }
}

TEST_F(TestFontTest, RefusalsFailuresAndShortBuffers) {
  // The next two opens are refused yet still recorded, so Opens lists three attempts with only the
  // last one opened.
  backend_->RefuseNextOpens(2);
  EXPECT_EQ(plat::OpenFont("ＭＳ 明朝", 16, 600, true, plat::kHangeulCharset), nullptr);
  EXPECT_EQ(plat::OpenFont("ＭＳ 明朝", 16, 600, true, plat::kDefaultCharset), nullptr);
  // LiveFonts counts the backend's fonts still alive: one more while font is held, and back to
  // before after reset.
  const int before = plat::TestFontBackend::LiveFonts();
  auto font = plat::OpenFont("ＭＳ 明朝", 16, 600, true, plat::kShiftJisCharset);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(plat::TestFontBackend::LiveFonts(), before + 1);
  const auto& opens = backend_->Opens();
  ASSERT_EQ(opens.size(), 3u);
  EXPECT_EQ(opens[0].faceCp932, "ＭＳ 明朝");
  EXPECT_EQ(opens[0].charset, plat::kHangeulCharset);
  EXPECT_EQ(opens[1].charset, plat::kDefaultCharset);
  EXPECT_EQ(opens[2].charset, plat::kShiftJisCharset);
  EXPECT_TRUE(opens[2].italic);
  EXPECT_EQ(opens[2].weight, 600);
  EXPECT_FALSE(opens[0].opened || opens[1].opened);
  EXPECT_TRUE(opens[2].opened);

  GlyphMetrics g;
  std::vector<unsigned char> bits(1000);
  // A glyph marked to fail gives -1 even for a size query.
  backend_->FailGlyph(0x8341);
  EXPECT_EQ(font->GlyphOutline(0x8341, GlyphFormat::Mono1, g, nullptr, 0), -1);
  // A buffer one byte short of the 8 × 14 = 112 needed gives -1, and the exact size gives 112.
  EXPECT_EQ(font->GlyphOutline(0x41, GlyphFormat::Gray17, g, bits.data(), 8 * 14 - 1), -1);
  EXPECT_EQ(font->GlyphOutline(0x41, GlyphFormat::Gray17, g, bits.data(), 8 * 14), 8 * 14);
  font.reset();
  EXPECT_EQ(plat::TestFontBackend::LiveFonts(), before);
}

// The system fonts: IPA Mincho and IPA Gothic, as the setup installs them.
TEST(SystemFontTest, FacesAndMetrics) {
  plat::UseSystemFontBackend();
  struct Case {
    const char* face;
    int size, weight;
    const char* family;
    int height, ascent, maxCharWidth;
  } cases[] = {
      {"ＭＳ 明朝", 16, 400, "IPAMincho", 16, 14, 17},
      {"ＭＳ 明朝", 16, 600, "IPAMincho", 16, 14, 18},  // emboldened: one wider
      {"ＭＳ 明朝", 16, 900, "IPAMincho", 16, 14, 18},
      {"ＭＳ 明朝", -16, 400, "IPAMincho", 16, 14, 17},  // the em is the cell here
      {"ＭＳ 明朝", 24, 400, "IPAMincho", 24, 21, 25},
      {"ＭＳ ゴシック", 16, 400, "IPAGothic", 16, 14, 16},
      {"", 16, 400, "IPAGothic", 16, 14, 16},
      {"どこにもない書体", 16, 400, "IPAGothic", 16, 14, 16},
  };
  // Every face name here, including an empty one or one that matches nothing, opens a font, and
  // those with no match come out as IPAGothic. −16 gives the same cell as 16.
  for (const Case& c : cases) {
    auto font = plat::OpenFont(c.face, c.size, c.weight, false, plat::kShiftJisCharset);
    ASSERT_NE(font, nullptr) << c.face << " " << c.size;
    EXPECT_EQ(font->FamilyUtf8(), c.family) << c.face << " " << c.size;
    const plat::FontMetrics m = font->Metrics();
    EXPECT_EQ(m.height, c.height) << c.face << " " << c.size;
    EXPECT_EQ(m.ascent, c.ascent) << c.face << " " << c.size;
    EXPECT_EQ(m.maxCharWidth, c.maxCharWidth) << c.face << " " << c.size;
  }
}

TEST(SystemFontTest, RefusesFacesWithoutTheLanguageAndBadRequests) {
  plat::UseSystemFontBackend();
  // DejaVu Sans (fontconfig's own dependency) has no Japanese.
  EXPECT_EQ(plat::OpenFont("DejaVu Sans", 16, 400, false, plat::kShiftJisCharset), nullptr);
  // 4096 is past the largest size, and set 0 is unknown to the layer.
  EXPECT_EQ(plat::OpenFont("ＭＳ 明朝", 4096, 400, false, plat::kShiftJisCharset), nullptr);
  EXPECT_EQ(plat::OpenFont("ＭＳ 明朝", 16, 400, false, 0), nullptr);
}

TEST(SystemFontTest, SquareGlyphInBothFormats) {
  plat::UseSystemFontBackend();
  auto regular = plat::OpenFont("ＭＳ 明朝", 16, 400, false, plat::kShiftJisCharset);
  auto bold = plat::OpenFont("ＭＳ 明朝", 16, 600, false, plat::kShiftJisCharset);
  ASSERT_TRUE(regular && bold);
  const auto full = [](int, int) { return 16; };
  const auto set = [](int, int) { return 1; };
  struct Case {
    plat::Font* font;
    GlyphFormat format;
    int boxX, advance;
    int size;
    std::vector<unsigned char> bits;
  } cases[] = {
      {regular.get(), GlyphFormat::Mono1, 12, 16, 4 * 12, Expected(GlyphFormat::Mono1, 12, 12, set)},
      {regular.get(), GlyphFormat::Gray17, 12, 16, 12 * 12, Expected(GlyphFormat::Gray17, 12, 12, full)},
      {bold.get(), GlyphFormat::Mono1, 13, 17, 4 * 12, Expected(GlyphFormat::Mono1, 13, 12, set)},
      {bold.get(), GlyphFormat::Gray17, 13, 17, 16 * 12, Expected(GlyphFormat::Gray17, 13, 12, full)},
  };
  // The square's box is 12 high at origin (2, 12), and emboldening widens the box and the advance
  // by one. Mono1 rows are 4 bytes for 12 or 13 pixels, so 48 bytes. Gray17 rows are 12 bytes, or
  // 16 for 13 pixels, so 144 or 192.
  for (const Case& c : cases) {
    GlyphMetrics g;
    std::vector<unsigned char> bits;
    ASSERT_EQ(Fetch(*c.font, 0x81A1, c.format, g, bits), c.size) << c.boxX;
    EXPECT_EQ(g.blackBoxX, c.boxX);
    EXPECT_EQ(g.blackBoxY, 12);
    EXPECT_EQ(g.originX, 2);
    EXPECT_EQ(g.originY, 12);
    EXPECT_EQ(g.cellIncX, c.advance);
    EXPECT_EQ(bits, c.bits) << c.boxX;
  }
}

TEST(SystemFontTest, BlankMissingAndSlantedGlyphs) {
  plat::UseSystemFontBackend();
  auto font = plat::OpenFont("ＭＳ 明朝", 16, 400, false, plat::kShiftJisCharset);
  auto italic = plat::OpenFont("ＭＳ 明朝", 16, 400, true, plat::kShiftJisCharset);
  ASSERT_TRUE(font && italic);
  GlyphMetrics g;
  std::vector<unsigned char> bits;
  // A blank glyph: no bits, a 1 × 1 box.
  EXPECT_EQ(Fetch(*font, 0x20, GlyphFormat::Gray17, g, bits), 0);
  EXPECT_EQ(g.blackBoxX, 1);
  EXPECT_EQ(g.blackBoxY, 1);
  EXPECT_EQ(g.cellIncX, 8);
  // Half- and full-width katakana.
  ASSERT_GT(Fetch(*font, 0xB1, GlyphFormat::Mono1, g, bits), 0);
  EXPECT_EQ(g.cellIncX, 8);
  ASSERT_GT(Fetch(*font, 0x8341, GlyphFormat::Mono1, g, bits), 0);
  EXPECT_EQ(g.cellIncX, 16);
  // Codes with no character draw the missing-glyph symbol, all alike.
  GlyphMetrics missing;
  std::vector<unsigned char> missingBits;
  ASSERT_GT(Fetch(*font, 0x81, GlyphFormat::Gray17, missing, missingBits), 0);
  // 0x81 is a lone lead byte, and the codes below draw the same symbol with the same advance.
  for (uint32_t code : {0x80u, 0x8100u, 0x10041u}) {
    ASSERT_EQ(Fetch(*font, code, GlyphFormat::Gray17, g, bits), static_cast<int>(missingBits.size()));
    EXPECT_EQ(bits, missingBits) << std::hex << code;
    EXPECT_EQ(g.cellIncX, missing.cellIncX);
  }
  // A slanted square leans right over the same advance.
  ASSERT_GT(Fetch(*italic, 0x81A1, GlyphFormat::Mono1, g, bits), 0);
  // The slant widens the box past 12 while the height and advance stay the same.
  EXPECT_GT(g.blackBoxX, 12);
  EXPECT_EQ(g.blackBoxY, 12);
  EXPECT_EQ(g.cellIncX, 16);
}

TEST(SystemFontTest, FontsSharingAFaceKeepTheirOwnSizesAndBuffers) {
  plat::UseSystemFontBackend();
  auto small = plat::OpenFont("ＭＳ 明朝", 16, 400, false, plat::kShiftJisCharset);
  auto large = plat::OpenFont("ＭＳ 明朝", 32, 400, false, plat::kShiftJisCharset);
  ASSERT_TRUE(small && large);
  GlyphMetrics g;
  std::vector<unsigned char> bits;
  // The size of one format asked, then the other format's bits: each answer is its own.
  ASSERT_EQ(small->GlyphOutline(0x81A1, GlyphFormat::Mono1, g, nullptr, 0), 4 * 12);
  ASSERT_EQ(large->GlyphOutline(0x81A1, GlyphFormat::Mono1, g, nullptr, 0), 4 * 24);
  bits.assign(12 * 12, 0);
  // The Gray17 bits after a Mono1 size query on this and the other font still come out right at
  // 144 bytes; one byte short gives -1.
  EXPECT_EQ(small->GlyphOutline(0x81A1, GlyphFormat::Gray17, g, bits.data(), 12 * 12), 12 * 12);
  EXPECT_EQ(g.blackBoxX, 12);
  EXPECT_EQ(bits, Expected(GlyphFormat::Gray17, 12, 12, [](int, int) { return 16; }));
  EXPECT_EQ(small->GlyphOutline(0x81A1, GlyphFormat::Gray17, g, bits.data(), 12 * 12 - 1), -1);
  large.reset();
  // Freeing the large font leaves the small one working.
  EXPECT_EQ(Fetch(*small, 0x81A1, GlyphFormat::Mono1, g, bits), 4 * 12);
}

}  // namespace
