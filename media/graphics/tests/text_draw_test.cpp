#include "media/graphics/text_draw.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "media/graphics/glyph_cache.h"
#include "media/graphics/glyph_pixels.h"
#include "media/graphics/mask_screen.h"
#include "media/graphics/tests/text_test_support.h"
#include "media/raster/soft_draw.h"

namespace {

using texttest::CellOracle;
using texttest::ReadBack;
using texttest::TestFace;

class TextDrawTest : public texttest::TextTest {};
class TextDraw32Test : public texttest::TextTest {
 protected:
  TextDraw32Test() : TextTest(32) {}
};

// The raw screen value a colour value is written as: without the bits a 32-bit colour
// value sets outside its channels.
uint32_t Raw(uint32_t colour) { return QueryColorDepth() == 32 ? colour & 0xFFFFFF : colour & 0xFFFF; }

// Plain and edged fonts written straight into the screen in blend mode 0: every cell
// pixel of every glyph lands at the pen plus the glyph's origin, in the text or the edge
// colour, as far as the clip rectangle (and the screen) let it, and nothing else changes.
void ExpectCellsOnScreen(int type, int edgeSize, int fontHandle, int x0, int y0, QzRect clip) {
  SCOPED_TRACE(testing::Message() << "type " << type << " depth " << QueryColorDepth() << " at " << x0 << ", "
                                  << y0 << " clip " << clip.left << ", " << clip.top << ", " << clip.right << ", "
                                  << clip.bottom);
  const TestFace face;
  const FontRecord* r = FontRecordFromHandle(fontHandle);
  const uint32_t background = Raw(ComposeColorValue(0, 0, 40));
  ClearRasterImgRect(&g_screenRasterImg, nullptr, background);
  SetDrawClipRect(clip.left, clip.top, clip.right, clip.bottom);
  const uint32_t text = ComposeColorValue(250, 200, 0), edge = ComposeColorValue(8, 160, 255);
  ASSERT_EQ(DrawStringWithFont(x0, y0, "Aあ", text, fontHandle, edge, 0), 0);
  SetDrawClipRect(0, 0, 640, 480);
  const ReadBack screen;
  const int edgeWidth = (type & 1) ? edgeSize : 0;
  int pen = 0, covered = 0, mismatches = 0;
  for (uint32_t code : {0x41u, 0x82A0u}) {
    const CellOracle oracle(type, edgeWidth, r->CellSize, code, face);
    for (int cy = 0; cy < face.BoxHeight() + 2 * edgeWidth; ++cy) {
      for (int cx = 0; cx < face.BoxWidth(code) + 2 * edgeWidth; ++cx) {
        const int sx = x0 + pen + 1 + cx, sy = y0 + 1 + cy;
        if (sx < clip.left || sy < clip.top || sx >= clip.right || sy >= clip.bottom) continue;
        const int v = oracle.Soft(cx, cy);
        const uint32_t want = v == 0 ? background : (v == 1 ? Raw(text) : Raw(edge));
        covered += v != 0;
        mismatches += screen.At(sx, sy) != want;
      }
    }
    pen += face.Advance(code) + 2 * edgeWidth;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(covered, 0);
  EXPECT_EQ(screen.CountOtherThan(background), covered);
}

void ExpectCellsOnScreen(int type, int edgeSize, int fontHandle) {
  const QzRect whole{0, 0, 640, 480};
  ExpectCellsOnScreen(type, edgeSize, fontHandle, 20, 30, whole);
  // Cut by the clip rectangle inside glyphs, and by the screen's edges.
  ExpectCellsOnScreen(type, edgeSize, fontHandle, 20, 30, {25, 33, 43, 40});
  ExpectCellsOnScreen(type, edgeSize, fontHandle, 21, 30, {23, 0, 640, 480});
  ExpectCellsOnScreen(type, edgeSize, fontHandle, -5, -3, whole);
  ExpectCellsOnScreen(type, edgeSize, fontHandle, 620, 470, whole);
}

TEST_F(TextDrawTest, PlainAndEdgedTextIsWrittenCellByCell) {
  ExpectCellsOnScreen(0, 0, MakeFont(16, -1, 0, -1));
  ExpectCellsOnScreen(1, 2, MakeFont(16, -1, 1, 2));
}

TEST_F(TextDraw32Test, PlainAndEdgedTextIsWrittenCellByCell) {
  ASSERT_EQ(g_screenRasterImg.Block->Kind, 1);
  ExpectCellsOnScreen(0, 0, MakeFont(16, -1, 0, -1));
  ExpectCellsOnScreen(1, 1, MakeFont(16, -1, 1, -1));
}

// Anti-aliased fonts are laid out in the alpha scratch image (coverage × 16 as alpha,
// type 3 mixed by the table) and drawn from there; uncovered pixels stay as they were.
void ExpectGreyScratch(int type) {
  SCOPED_TRACE(testing::Message() << "type " << type << " depth " << QueryColorDepth());
  const TestFace face;
  const int font = CreateFontHandle("テスト", 16, -1, type, -1, 1, 0, -1, -1);
  const FontRecord* r = FontRecordFromHandle(font);
  const uint32_t background = Raw(ComposeColorValue(0, 0, 0));
  ClearRasterImgRect(&g_screenRasterImg, nullptr, background);
  const uint32_t text = ComposeColorValue(255, 255, 255), edge = ComposeColorValue(255, 0, 0);
  ASSERT_EQ(DrawStringWithFont(5, 7, "あ", text, font, edge, 0), 0);
  const bool sixteen = QueryColorDepth() == 16;
  uint32_t table[256];
  glyphpx::BuildGlyphPixelTable(type, Raw(text), Raw(edge), *RasterImgPixelFormat(sixteen ? 0 : 1, 0, 0),
                                sixteen ? 16 : 24, true, table);
  const RasterImgView& s = g_alphaWorkRasterImg;
  const ReadBack screen;
  const int edgeWidth = type & 1;
  const CellOracle oracle(type, edgeWidth, r->CellSize, 0x82A0, face);
  int mismatches = 0, screenMismatches = 0, full = 0;
  for (int cy = 0; cy < face.BoxHeight() + 2 * edgeWidth; ++cy) {
    for (int cx = 0; cx < face.BoxWidth(0x82A0) + 2 * edgeWidth; ++cx) {
      uint32_t got;
      std::memcpy(&got, s.Pixels + s.Block->Pitch * (1 + cy) + 4 * (1 + cx), 4);
      const int v = oracle.Soft(cx, cy);
      // Uncovered scratch pixels hold the cleared value 0.
      mismatches += got != (v == 0 ? 0 : table[v]);
      full += (v & 15) == 15;
      screenMismatches += (v == 0) != (screen.At(5 + 1 + cx, 7 + 1 + cy) == background);
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(screenMismatches, 0);
  EXPECT_GT(full, 0);
  ReleaseFontHandle(font);
}

TEST_F(TextDrawTest, AntialiasedTextGoesThroughTheAlphaScratchImage) {
  ExpectGreyScratch(2);
  ExpectGreyScratch(3);
}

TEST_F(TextDraw32Test, AntialiasedTextGoesThroughTheAlphaScratchImage) {
  ExpectGreyScratch(2);
  ExpectGreyScratch(3);
}

// The measured width is the sum of advance plus spacing over the characters, each
// advance holding the edge on both sides; the height is the line height.
TEST_F(TextDrawTest, MeasuredWidthIsTheSumOfAdvancesAndSpacing) {
  struct Case {
    int size, thickness, type, edge, spacing;
    const char* text;
    std::vector<uint32_t> codes;
    int line;
  } cases[] = {
      {16, -1, 0, -1, 0, "Aあ", {0x41, 0x82A0}, 16},
      {16, 4, 0, -1, 3, "Aあ", {0x41, 0x82A0}, 16},
      {16, -1, 1, 1, 0, "Aあ B", {0x41, 0x82A0, 0x20, 0x42}, 18},
      {16, -1, 1, 3, -2, "\x81\x40xy", {0x8140, 0x78, 0x79}, 22},
      {15, 4, 3, 2, 1, "漢字\n", {0x8ABF, 0x8E9A, 0x0A}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TestFace face{c.size, c.thickness >= 6 || c.thickness == -1 ? 1 : 0};
    const int font = MakeFont(c.size, c.thickness, c.type, c.edge);
    SetFontCharSpacing(c.spacing, font);
    const int edge = (FontRecordFromHandle(font)->FontType & 1) ? FontRecordFromHandle(font)->EdgeSize : 0;
    int want = 0;
    for (uint32_t code : c.codes) want += face.Advance(code) + 2 * edge + c.spacing;
    int width = -1, height = -1;
    EXPECT_EQ(LayoutCachedString(0, 0, 0, 0, nullptr, nullptr, 1, font, 0, c.text, -1, &width, &height), want);
    EXPECT_EQ(width, want);
    EXPECT_EQ(height, c.line);
    ReleaseFontHandle(font);
  }
  // A bad handle and an empty string.
  EXPECT_EQ(LayoutCachedString(0, 0, 0, 0, nullptr, nullptr, 1, -1, 0, "A", -1, nullptr, nullptr), -1);
  const int font = MakeFont(16, -1, 0, -1);
  EXPECT_EQ(LayoutCachedString(0, 0, 0, 0, nullptr, nullptr, 1, font, 0, "", -1, nullptr, nullptr), 0);
  EXPECT_EQ(LayoutCachedString(0, 0, 0, 0, nullptr, nullptr, 1, font, 0, nullptr, -1, nullptr, nullptr), 0);
}

// Null and empty strings draw nothing; spaces advance and draw nothing; a line feed and
// a lone lead byte are glyphs like any other.
TEST_F(TextDrawTest, SpacesAdvanceAndControlCharactersAreGlyphs) {
  const int font = MakeFont(16, -1, 1, -1);
  const FontRecord* r = FontRecordFromHandle(font);
  const uint32_t white = ComposeColorValue(255, 255, 255);
  FillScreen(0);
  EXPECT_EQ(DrawStringWithFont(0, 0, nullptr, white, font, 0, 0), 0);
  EXPECT_EQ(DrawStringWithFont(0, 0, "", white, font, 0, 0), 0);
  EXPECT_EQ(DrawStringWithFont(0, 0, "  \x81\x40 ", white, font, 0, 0), 0);
  EXPECT_EQ(ReadBack().CountOtherThan(0), 0);
  ASSERT_NE(EntryOf(*r, 0x4081), nullptr);  // cached all the same
  EXPECT_EQ(EntryOf(*r, 0x4081)->BoxWidth, 2);

  struct Case {
    const char* text;
    uint32_t key;
  } glyphs[] = {{"\n", 0x0A}, {"\t", 0x09}, {"\x82", 0x82}};
  for (const Case& c : glyphs) {
    SCOPED_TRACE(c.key);
    FillScreen(0);
    EXPECT_EQ(DrawStringWithFont(0, 0, c.text, white, font, 0, 0), 0);
    ASSERT_NE(EntryOf(*r, c.key), nullptr);
    EXPECT_GT(ReadBack().CountOtherThan(0), 0);
  }
  EXPECT_EQ(DrawStringWithFont(0, 0, "A", white, -1, 0, 0), -1);
  EXPECT_TRUE(Logged("フォントハンドル値が異常です"));
}

// A string of more distinct new characters than the cache holds is drawn whole: those
// past the cache's size come one by one in place of the oldest glyphs.
TEST_F(TextDrawTest, MoreNewCharactersThanTheCacheHoldsAreAllDrawn) {
  const TestFace face{120, 1};
  const int font = MakeFont(120, -1, 0, -1);  // 20 glyphs
  const FontRecord* r = FontRecordFromHandle(font);
  ASSERT_EQ(r->GlyphCount, 20);
  std::string text;
  for (int i = 0; i < 25; ++i) text += static_cast<char>('A' + i);
  const int advance = face.Advance('A');
  RASTERIMG image{};
  ASSERT_EQ(CreateRasterImgView(&image, 25 * advance, 120, 0), 0);
  ClearRasterImgRect(&image, nullptr, 0);
  const QzRect clip{0, 0, image.Width, image.Height};
  EXPECT_EQ(LayoutCachedString(1, 0, 0, 0xFFFF, &image, &clip, 1, font, 0, text.c_str(), -1, nullptr, nullptr),
            25 * advance);
  for (int i = 0; i < 25; ++i) {
    SCOPED_TRACE(i);
    const uint32_t code = 'A' + i;
    int mismatches = 0;
    for (int y = 0; y < face.BoxHeight(); y += 7) {
      for (int x = 0; x < face.BoxWidth(code); x += 3) {
        uint16_t p;
        std::memcpy(&p, image.Pixels + image.Block->Pitch * (1 + y) + 2 * (i * advance + 1 + x), 2);
        mismatches += (p == 0xFFFF) != plat::TestFontBit(code, x, y);
      }
    }
    EXPECT_EQ(mismatches, 0);
    // The first five made room for the last five.
    EXPECT_EQ(EntryOf(*r, code) != nullptr, i >= 5);
  }
  ReleaseRasterImgView(&image);
}

// With the mask on or on the front screen, a string that starts at or right of the clip
// rectangle's right edge is not even laid out; elsewhere it is laid out and clipped.
TEST_F(TextDrawTest, AStringRightOfTheClipUnderTheMaskOrOnTheFrontScreenIsSkipped) {
  const int font = MakeFont(16, -1, 0, -1);
  const FontRecord* r = FontRecordFromHandle(font);
  const uint32_t white = ComposeColorValue(255, 255, 255);
  SetDrawClipRect(0, 0, 100, 480);
  struct Case {
    int target, mask, x;
    bool laidOut;
  } cases[] = {
      {-2, 0, 100, true},  {-2, 1, 100, false}, {-2, 1, 150, false}, {-2, 1, 99, true},
      {-4, 0, 100, false}, {-4, 0, 99, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "target " << c.target << " mask " << c.mask << " x " << c.x);
    ClearFontGlyphCache(font);
    g_drawState.DrawTarget = c.target;
    g_maskScreen.On = c.mask;
    FillScreen(0);
    EXPECT_EQ(DrawStringWithFont(c.x, 0, "A", white, font, 0, 0), 0);
    EXPECT_EQ(EntryOf(*r, 'A') != nullptr, c.laidOut);
    EXPECT_EQ(ReadBack().CountOtherThan(0, {100, 0, 640, 480}), 0);
  }
  g_maskScreen.On = 0;
  g_drawState.DrawTarget = -2;
}

// A string may be placed anywhere an int reaches: near its ends, where the glyphs' places
// pass them, nothing is drawn and nothing wraps round into the screen, on the direct path
// and through the scratch images alike; the measured width stays the string's own.
TEST_F(TextDrawTest, AStringAtTheEndsOfAnIntDrawsNothingAndWrapsNowhere) {
  const uint32_t white = ComposeColorValue(255, 255, 255), blue = ComposeColorValue(0, 0, 255);
  const std::string text(40, 'A');
  struct Path {
    int type, edge, mode, param;
  } paths[] = {{0, -1, 0, 255}, {1, 2, 0, 255}, {1, 2, 1, 128}, {2, -1, 0, 255}, {3, 1, 2, 200}};
  const int places[][2] = {{INT_MAX, 10},      {INT_MAX - 30, 10}, {INT_MIN, 10},     {10, INT_MAX},
                           {10, INT_MAX - 3}, {10, INT_MIN},      {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}};
  for (const Path& p : paths) {
    const int font = MakeFont(16, -1, p.type, p.edge);
    int width = 0;
    ASSERT_GT(LayoutCachedString(0, 0, 0, 0, nullptr, nullptr, 1, font, 0, text.c_str(), -1, &width, nullptr), 0);
    SelectBlendMode(p.mode, p.param);
    for (const auto& place : places) {
      SCOPED_TRACE(testing::Message() << "type " << p.type << " mode " << p.mode << " at " << place[0] << ", "
                                      << place[1]);
      FillScreen(0);
      EXPECT_EQ(DrawStringWithFont(place[0], place[1], text.c_str(), white, font, blue, 0), 0);
      EXPECT_EQ(ReadBack().CountOtherThan(0), 0);
      int placed = 0;
      EXPECT_EQ(LayoutCachedString(0, place[0], place[1], 0, nullptr, nullptr, 1, font, 0, text.c_str(), -1, &placed,
                                   nullptr),
                width);
      EXPECT_EQ(placed, width);
    }
    SelectBlendMode(0, 255);
  }
  // A spacing that carries the pen past an int is held at its end.
  const int spaced = MakeFont(16, -1, 0, -1);
  SetFontCharSpacing(INT_MAX / 4, spaced);
  EXPECT_EQ(LayoutCachedString(0, 0, 0, 0, nullptr, nullptr, 1, spaced, 0, text.c_str(), -1, nullptr, nullptr),
            INT_MAX);
  FillScreen(0);
  EXPECT_EQ(DrawStringWithFont(10, 10, text.c_str(), white, spaced, 0, 0), 0);
  EXPECT_GT(ReadBack().CountOtherThan(0, {0, 0, 40, 40}), 0);
  EXPECT_EQ(ReadBack().CountOtherThan(0, {40, 0, 640, 480}), 0);
}

// Blend mode 0 (and 1 at 255) writes plain and edged text straight into the target;
// any other mode lays it out in the scratch image first and blends it once, so where
// glyphs overlap (negative spacing) no pixel is blended twice.
TEST_F(TextDrawTest, BlendedTextIsBlendedOnceThroughTheScratchImage) {
  const int font = MakeFont(16, -1, 1, 2);
  SetFontCharSpacing(-6, font);
  const uint32_t text = ComposeColorValue(255, 255, 255), edge = ComposeColorValue(0, 0, 255);
  const uint32_t background = Raw(ComposeColorValue(0, 128, 0));
  const uint32_t marker = 0x1234;
  struct Case {
    int mode, param;
    bool direct;
  } cases[] = {{0, 255, true}, {1, 255, true}, {1, 128, false}, {2, 200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " param " << c.param);
    ClearRasterImgRect(&g_workRasterImg, nullptr, marker);
    FillScreen(background);
    SelectBlendMode(c.mode, c.param);
    EXPECT_EQ(DrawStringWithFont(10, 10, "AAAA", text, font, edge, 0), 0);
    // Inside the first glyph's box the scratch image was cleared or written, or not.
    uint16_t scratch;
    std::memcpy(&scratch, g_workRasterImg.Pixels + g_workRasterImg.Block->Pitch * 5 + 2 * 5, 2);
    EXPECT_EQ(scratch == marker, c.direct);
    // Background, edge and text: three values, whatever the overlaps.
    const ReadBack screen;
    std::set<uint32_t> seen;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 100; ++x) seen.insert(screen.At(x, y));
    EXPECT_EQ(seen.size(), 3u);
    if (c.direct) {
      EXPECT_TRUE(seen.count(Raw(text)) && seen.count(Raw(edge)));
    }
  }
  SelectBlendMode(0, 255);
}

// The colours are multiplied by the bright colour, channel by channel; the key of the
// scratch image steps past the colours the string is written in.
TEST_F(TextDrawTest, BrightColourScalesTheTextColours) {
  const int font = MakeFont(16, -1, 1, -1);
  FillScreen(0);
  SetBrightRgb(128, 255, 64);
  DrawStringWithFont(0, 0, "A", ComposeColorValue(255, 255, 255), font, ComposeColorValue(200, 100, 255), 0);
  const ReadBack screen;
  std::set<uint32_t> seen;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) seen.insert(screen.At(x, y));
  EXPECT_EQ(seen, (std::set<uint32_t>{0, Raw(ComposeColorValue(128, 255, 64)),
                                      Raw(ComposeColorValue(200 * 128 / 255, 100, 255 * 64 / 255))}));
  SetBrightRgb(255, 255, 255);

  // A text colour equal to the scratch image's key: the key moves on by one.
  g_workRasterImg.Block->TransparentKey = 0;
  SelectBlendMode(1, 100);
  DrawStringWithFont(0, 0, "A", 0, font, 1, 0);
  EXPECT_EQ(g_workRasterImg.Block->TransparentKey, 2u);
  // The colours are compared as they are written: white dimmed to black by the bright
  // colour moves the key off black, so the text does not vanish.
  g_workRasterImg.Block->TransparentKey = 0;
  FillScreen(0xFFFF);
  SetBrightRgb(0, 0, 0);
  DrawStringWithFont(0, 0, "A", 0xFFFF, font, 0xFFFF, 0);
  SetBrightRgb(255, 255, 255);
  EXPECT_EQ(g_workRasterImg.Block->TransparentKey, 1u);
  EXPECT_GT(ReadBack().CountOtherThan(0xFFFF), 0);
  SelectBlendMode(0, 255);
}

// The transparent flag 0 writes the uncovered pixels of every glyph box as 0.
TEST_F(TextDrawTest, OpaqueLayoutWritesUncoveredPixels) {
  const int font = MakeFont(16, -1, 0, -1);
  FillScreen(0x5555);
  const QzRect clip{0, 0, 640, 480};
  LayoutCachedString(1, 0, 0, 0xFFFF, &g_screenRasterImg, &clip, 0, font, 0, "A", -1, nullptr, nullptr);
  const TestFace face;
  const ReadBack screen;
  int mismatches = 0;
  for (int y = 0; y < face.BoxHeight(); ++y)
    for (int x = 0; x < face.BoxWidth('A'); ++x)
      mismatches += screen.At(1 + x, 1 + y) != (plat::TestFontBit('A', x, y) ? 0xFFFFu : 0u);
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(screen.At(0, 0), 0x5555u);
}

// Without a draw target, or without the scratch image (a font that fell back to the
// software cache on the device path), nothing is drawn and nothing breaks.
TEST_F(TextDrawTest, NoSoftwareImagesDrawNothing) {
  const int font = MakeFont(16, -1, 2, -1);
  const int plain = MakeFont(16, -1, 0, -1);
  ReleaseRasterImgView(&g_alphaWorkRasterImg);
  FillScreen(0);
  EXPECT_EQ(DrawStringWithFont(0, 0, "あ", 0xFFFF, font, 0, 0), 0);
  EXPECT_EQ(ReadBack().CountOtherThan(0), 0);
  RASTERIMG* target = g_drawState.SoftDrawTargetImage;
  g_drawState.SoftDrawTargetImage = nullptr;
  EXPECT_EQ(DrawCachedStringSoft(0, 0, "あ", 0xFFFF, 0, plain), 0);
  g_drawState.SoftDrawTargetImage = target;
  EXPECT_EQ(ReadBack().CountOtherThan(0), 0);
}

// The formatted string: the default font, edge colour 0, the text cut to 2,047 bytes on
// a character boundary.
TEST_F(TextDrawTest, FormattedStringsUseTheDefaultFontAndAreCutWhole) {
  const int other = MakeFont(16, -1, 0, -1);
  FillScreen(0);
  EXPECT_EQ(DrawFormattedString(0, 0, 0xFFFF, "%d%s", 7, "Q"), 0);
  const FontRecord* d = FontRecordFromHandle(QueryDefaultFontHandle());
  ASSERT_NE(d, nullptr);
  EXPECT_NE(EntryOf(*d, '7'), nullptr);
  EXPECT_NE(EntryOf(*d, 'Q'), nullptr);
  EXPECT_EQ(EntryOf(*FontRecordFromHandle(other), '7'), nullptr);
  EXPECT_GT(ReadBack().CountOtherThan(0), 0);

  // "AB" and 1,023 of う (0x82 0xA4) make 2,048 bytes: the last う no longer fits whole,
  // and its lead byte is not drawn on its own.
  std::string text = "AB";
  for (int i = 0; i < 1023; ++i) text += "う";
  ClearFontGlyphCache(QueryDefaultFontHandle());
  EXPECT_EQ(DrawFormattedString(0, 0, 0xFFFF, "%s", text.c_str()), 0);
  EXPECT_NE(EntryOf(*d, 0xA482), nullptr);
  EXPECT_EQ(EntryOf(*d, 0x82), nullptr);
  const char* none = nullptr;
  EXPECT_EQ(DrawFormattedString(0, 0, 0xFFFF, none), 0);
}

}  // namespace

namespace {

// IPA Mincho 16, the face the game's "ＭＳ 明朝" resolves to, read back from the screen:
// two ■ lie their advance apart (16, 19 with spacing 3, 17 at thickness 6, which
// emboldens, 18 with an edge of 1); the body is in the text colour, the edge in the
// edge colour.
TEST_F(TextDrawTest, MinchoSquaresLieTheirAdvanceApart) {
  plat::UseSystemFontBackend();
  struct Case {
    int thickness, type, spacing, distance;
  } cases[] = {{4, 0, 0, 16}, {4, 0, 3, 19}, {6, 0, 0, 17}, {4, 1, 0, 18}};
  const uint32_t white = ComposeColorValue(255, 255, 255), blue = ComposeColorValue(0, 0, 255);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "thickness " << c.thickness << " type " << c.type << " spacing "
                                    << c.spacing);
    const int font = CreateFontHandle("ＭＳ 明朝", 16, c.thickness, c.type, -1, -1, 0, -1, -1);
    ASSERT_NE(font, -1);
    SetFontCharSpacing(c.spacing, font);
    FillScreen(0);
    ASSERT_EQ(DrawStringWithFont(10, 10, "■■", white, font, blue, 0), 0);
    const ReadBack screen;
    // The rows the squares cover, and in each the columns where a square starts.
    std::vector<int> starts;
    int rows = 0;
    for (int y = 10; y < 30; ++y) {
      std::vector<int> s;
      for (int x = 1; x < 80; ++x)
        if (screen.At(x, y) == Raw(white) && screen.At(x - 1, y) != Raw(white)) s.push_back(x);
      if (s.empty()) continue;
      ++rows;
      if (starts.empty()) starts = s;
      EXPECT_EQ(s, starts) << "row " << y;
    }
    EXPECT_GE(rows, 10);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1] - starts[0], c.distance);
    if (c.type == 1) {
      // Left of each square's body, its one-pixel edge.
      EXPECT_EQ(screen.At(starts[0] - 1, 18), Raw(blue));
      EXPECT_EQ(screen.At(starts[1] - 1, 18), Raw(blue));
      EXPECT_EQ(screen.At(starts[0] - 2, 18), 0u);
    }
    ReleaseFontHandle(font);
  }
}

}  // namespace
