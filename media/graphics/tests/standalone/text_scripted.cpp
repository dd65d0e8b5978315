// Text through the draw calls, with the library started as the game starts it (the
// scripted window backend, the software path, the back screen as the target) and the
// fixed-metric test font: the texture cache on the software store, whose glyphs reach
// the screen through the draw-part call, and the game's three string calls.
#include <gtest/gtest.h>

#include <string>

#include "media/graphics/draw_calls.h"
#include "media/graphics/font_handles.h"
#include "media/graphics/glyph_cache.h"
#include "media/graphics/tests/draw_test_support.h"
#include "media/graphics/tests/text_test_support.h"
#include "media/graphics/text_draw.h"
#include "media/platform/font.h"
#include "media/raster/soft_draw.h"

namespace {

using texttest::CellOracle;
using texttest::ReadBack;
using texttest::TestFace;

class TextLibraryTest : public drawtest::LibraryDrawTest {
 protected:
  void SetUp() override {
    plat::UseTestFontBackend();
    LibraryDrawTest::SetUp();
  }
  void TearDown() override {
    ForceFontTextureCacheForTest(-1);
    LibraryDrawTest::TearDown();
    plat::UseSystemFontBackend();
  }
  static void FillScreen(uint32_t raw) { ClearRasterImgRect(&g_screenRasterImg, nullptr, raw); }
  static const GlyphCacheEntry* EntryOf(const FontRecord& r, uint32_t key) {
    const GlyphCodeSlot& s = r.Codes[key];
    return s.Cached == 1 ? &r.Entries[s.Entry] : nullptr;
  }
};

// A colour 0xRRGGBB as the screen holds it.
uint32_t RawRgb(uint32_t rgb) {
  const uint32_t v = ComposeColorValue((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  return QueryColorDepth() == 16 ? v & 0xFFFFu : v & 0xFFFFFFu;
}

// Each glyph is drawn from the cache graph, its edge cell first in the edge colour, then
// its body cell in the text colour, so that body pixels the edge also covers show the
// text colour. Grey levels are checked where they are full or empty.
void ExpectTextureText(int type, int edgeSize) {
  SCOPED_TRACE(testing::Message() << "type " << type << " edge " << edgeSize << " depth " << QueryColorDepth());
  ForceFontTextureCacheForTest(1);
  const int font = CreateFontHandle("テスト", 16, -1, type, -1, edgeSize, 0, -1, -1);
  const FontRecord* r = FontRecordFromHandle(font);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->TextureCache, 1);
  const TestFace face;
  const uint32_t background = RawRgb(0x004000);
  ClearRasterImgRect(&g_screenRasterImg, nullptr, background);
  const uint32_t text = ComposeColorValue(255, 255, 255), edge = ComposeColorValue(0, 0, 255);
  ASSERT_EQ(DrawStringWithFont(30, 40, "Aあ", text, font, edge, 0), 0);
  EXPECT_EQ(g_drawState.BrightColor, 0xFFFFFFu);  // put back
  const ReadBack screen;
  const int edgeWidth = (type & 1) ? edgeSize : 0;
  const int full = (type & 2) ? 16 : 1;
  int pen = 0, mismatches = 0, body = 0, edgeOnly = 0;
  for (uint32_t code : {0x41u, 0x82A0u}) {
    const CellOracle oracle(type, edgeWidth, r->CellSize, code, face);
    for (int cy = 0; cy < face.BoxHeight() + 2 * edgeWidth; ++cy) {
      for (int cx = 0; cx < face.BoxWidth(code) + 2 * edgeWidth; ++cx) {
        const uint32_t got = screen.At(30 + pen + 1 + cx, 40 + 1 + cy);
        const int level = oracle.Level(cx, cy);
        const int reach = edgeWidth ? oracle.EdgeReach(cx, cy) : 0;
        if (level == full) {
          ++body;
          mismatches += got != RawRgb(0xFFFFFF);
        } else if (level == 0 && reach == full) {
          ++edgeOnly;
          mismatches += got != RawRgb(0x0000FF);
        } else if (level == 0 && reach == 0) {
          mismatches += got != background;
        }
      }
    }
    pen += face.Advance(code) + 2 * edgeWidth;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(body, 0);
  if (edgeWidth != 0) {
    EXPECT_GT(edgeOnly, 0);
  }
  ReleaseFontHandle(font);
  ForceFontTextureCacheForTest(-1);
}

// The cache graph is 16-bit, and the software kernels draw between images of one depth:
// on the software store the texture cache draws on a 16-bit screen.
TEST_F(TextLibraryTest, TextureCacheDrawsEdgeThenBodyThroughTheDrawCalls) {
  ExpectTextureText(0, 1);
  ExpectTextureText(1, 1);
  ExpectTextureText(1, 2);
  ExpectTextureText(3, 1);
}

// The blend image is off while the glyphs are drawn and comes back afterwards; a cache
// graph that was lost is made again on the next string, its glyphs rendered anew.
TEST_F(TextLibraryTest, TextureCacheKeepsTheDrawStateAndComesBackAfterALoss) {
  ForceFontTextureCacheForTest(1);
  const int font = CreateFontHandle("テスト", 16, -1, 1, -1, -1, 0, -1, -1);
  FontRecord* r = FontRecordFromHandle(font);
  ASSERT_NE(r, nullptr);
  const uint32_t white = ComposeColorValue(255, 255, 255), blue = ComposeColorValue(0, 0, 255);
  // A blend image of weights 0 would hide every glyph drawn through it.
  const int blend = MakePatternGraph(640, 480, [](int, int) { return 0u; });
  ASSERT_NE(blend, -1);
  ASSERT_EQ(SetBlendImage(blend, 10, 20), 0);
  FillScreen(0);
  EXPECT_EQ(DrawStringWithFont(0, 0, "A", white, font, blue, 0), 0);
  EXPECT_EQ(g_drawState.BlendImage, blend);
  EXPECT_EQ(g_drawState.BlendBorderPosition, 10);
  EXPECT_EQ(g_drawState.BlendBorderRange, 20);
  EXPECT_GT(ReadBack().CountOtherThan(0), 0);
  SetBlendImage(-1, 0, 0);

  const int oldGraph = r->CacheGraph;
  DeleteGraphHandle(r->EdgeGraph);
  DeleteGraphHandle(r->CacheGraph);
  EXPECT_EQ(r->CacheLost, 1);
  FillScreen(0);
  EXPECT_EQ(DrawStringWithFont(0, 0, "A", white, font, blue, 0), 0);
  EXPECT_EQ(r->CacheLost, 0);
  EXPECT_NE(r->CacheGraph, oldGraph);
  EXPECT_NE(LookupGraphRecord(r->CacheGraph), nullptr);
  EXPECT_NE(EntryOf(*r, 'A'), nullptr);
  // The glyph again, in its two colours only.
  const ReadBack screen;
  int text = 0, others = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      const uint32_t v = screen.At(x, y);
      text += v == Raw(0xFFFFFF);
      others += v != 0 && v != Raw(0xFFFFFF) && v != Raw(0x0000FF);
    }
  }
  EXPECT_GT(text, 0);
  EXPECT_EQ(others, 0);
  EXPECT_EQ(screen.CountOtherThan(0), screen.CountOtherThan(0, {0, 0, 24, 24}));
}

// The game's three string calls on the back screen: its own font, the default font and
// the formatted text in the default font.
TEST_F(TextLibraryTest, TheGamesStringCallsDrawOnTheBackScreen) {
  const int game = CreateFontHandle("ＭＳ 明朝", -1, -1, 2, -1, -1, 0, -1, -1);
  ASSERT_NE(game, -1);
  const uint32_t white = ComposeColorValue(255, 255, 255);
  struct Case {
    const char* name;
    int (*draw)(int font, uint32_t colour);
  } cases[] = {
      {"with font", [](int f, uint32_t c) { return DrawStringWithFont(8, 8, "勝利", c, f, 0, 0); }},
      {"default font", [](int, uint32_t c) { return DrawStringDefaultFont(8, 8, "勝利", c, 0); }},
      {"formatted", [](int, uint32_t c) { return DrawFormattedString(8, 8, c, "%s%d", "HP", 42); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillScreen(0);
    EXPECT_EQ(c.draw(game, white), 0);
    const ReadBack screen;
    EXPECT_GT(screen.CountOtherThan(0, {8, 8, 48, 26}), 0);
    EXPECT_EQ(screen.CountOtherThan(0), screen.CountOtherThan(0, {8, 8, 48, 26}));
  }
}

}  // namespace
