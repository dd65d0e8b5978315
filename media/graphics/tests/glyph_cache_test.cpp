#include "media/graphics/glyph_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "media/graphics/glyph_pixels.h"
#include "media/graphics/tests/text_test_support.h"
#include "media/platform/font.h"

namespace {

using texttest::CellOracle;
using texttest::TestFace;

class GlyphCacheTest : public texttest::TextTest {};

constexpr uint32_t kKeyA = 0x41, kCodeA = 0x41;
constexpr uint32_t kKeyHiragana = 0xA082, kCodeHiragana = 0x82A0;  // あ
constexpr uint32_t kMissingGlyph = 0x10000;

// Splits a string and gives its records.
std::vector<GlyphCharRecord> Split(const char* s, int handle, int limit = -1) {
  std::vector<GlyphCharRecord> records(std::strlen(s) + 1);
  int count = -1;
  EXPECT_EQ(PrepareStringGlyphs(limit, s, handle, records.data(), &count), 0);
  records.resize(static_cast<size_t>(std::max(count, 0)));
  return records;
}

// Characters: a lead byte and the byte after it make one, with the table key trail << 8
// | lead and the outline code lead × 256 + trail; a lead byte that ends the string (or
// the byte limit) stands alone. The lead-byte rule is the font's character set's.
TEST_F(GlyphCacheTest, StringsSplitIntoCharactersByTheFontsLeadByteRule) {
  struct Case {
    int charset;
    const char* text;
    int limit;
    std::vector<uint32_t> keys;
  } cases[] = {
      {1, "Aあ", -1, {0x41, 0xA082}},
      {1, "A\x82", -1, {0x41, 0x82}},       // a lone lead byte at the end
      {1, "あい", 3, {0xA082, 0x82}},        // the limit cuts the second character
      {1, "\x81\x40\n", -1, {0x4081, 0x0A}},  // double-byte space, line feed
      {1, "\xA0" "A", -1, {0xA0, 0x41}},     // 0xA0 leads nothing in code page 932...
      {2, "\xA0" "A", -1, {0x41A0}},         // ...but does in code page 949
      {0, "\x82\xA0", -1, {0xA082}},         // the default set splits as Shift-JIS
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const int font = CreateFontHandle("テスト", 16, -1, 0, c.charset, -1, 0, -1, -1);
    const std::vector<GlyphCharRecord> records = Split(c.text, font, c.limit);
    std::vector<uint32_t> keys;
    for (const GlyphCharRecord& r : records) {
      keys.push_back(GlyphTableKey(r));
      EXPECT_EQ(r.Zero, 0);
    }
    EXPECT_EQ(keys, c.keys);
    // Every character was rendered, from the code the layer is asked for: its advance
    // tells a double-byte code (16 + 1) from a single byte (8 + 1).
    const FontRecord* r = FontRecordFromHandle(font);
    for (uint32_t key : c.keys) {
      const GlyphCacheEntry* e = EntryOf(*r, key);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->Advance, key > 0xFF ? 17 : 9);
    }
    ReleaseFontHandle(font);
  }
  EXPECT_EQ(GlyphOutlineCode({0x82, 0xA0, 0}), kCodeHiragana);
  EXPECT_EQ(GlyphTableKey({0x82, 0xA0, 0}), kKeyHiragana);
}

// Every type on both caches holds exactly what the cache rules make of the test font's
// glyphs, with the entry's metrics.
TEST_F(GlyphCacheTest, CacheCellsHoldEachTypesPixels) {
  struct Case {
    int type, edge, texture;
  } cases[] = {
      {0, -1, 0}, {1, 1, 0}, {1, 3, 0}, {2, -1, 0}, {3, 1, 0}, {3, 2, 0},
      {0, -1, 1}, {1, 1, 1}, {1, 2, 1}, {2, -1, 1}, {3, 1, 1}, {3, 3, 1},
  };
  const TestFace face;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " edge " << c.edge << " texture " << c.texture);
    ForceFontTextureCacheForTest(c.texture);
    const int font = MakeFont(16, -1, c.type, c.edge);
    const FontRecord* r = FontRecordFromHandle(font);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->TextureCache, c.texture);
    Split("Aあ", font);
    const int edge = (c.type & 1) ? r->EdgeSize : 0;
    for (auto [key, code] : {std::pair{kKeyA, kCodeA}, std::pair{kKeyHiragana, kCodeHiragana}}) {
      SCOPED_TRACE(code);
      const GlyphCacheEntry* e = EntryOf(*r, key);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->OriginX, 1);
      EXPECT_EQ(e->OffsetY, 1);  // ascent - (ascent - 1)
      EXPECT_EQ(e->Advance, face.Advance(code) + 2 * edge);
      EXPECT_EQ(e->BoxWidth, face.BoxWidth(code) + 2 * edge);
      EXPECT_EQ(e->BoxHeight, face.BoxHeight() + 2 * edge);
      const CellOracle oracle(c.type, edge, r->CellSize, code, face);
      int mismatches = 0;
      const GlyphCell cell = GlyphCellOfSlot(*r, e->CacheSlot);
      for (int y = 0; y < cell.Height; ++y) {
        for (int x = 0; x < cell.Width; ++x) {
          if (c.texture) {
            mismatches += texttest::StagingCellValue(*r, e->CacheSlot, 0, x, y) != oracle.TextureBody(x, y);
            if (c.type & 1) {
              mismatches += texttest::StagingCellValue(*r, e->CacheSlot, 1, x, y) != oracle.TextureEdge(x, y);
            }
          } else {
            mismatches += texttest::SoftCellValue(*r, e->CacheSlot, x, y) != oracle.Soft(x, y);
          }
        }
      }
      EXPECT_EQ(mismatches, 0);
    }
    ReleaseFontHandle(font);
  }
}

// The texture cache's cells reach the cache graph: opaque where the staging image is
// opaque, transparent where it holds no alpha, and the edge in the right half.
TEST_F(GlyphCacheTest, TextureCellsAreCopiedIntoTheCacheGraph) {
  ForceFontTextureCacheForTest(1);
  for (int type : {1, 3}) {
    SCOPED_TRACE(type);
    const int font = MakeFont(16, -1, type, 1);
    const FontRecord* r = FontRecordFromHandle(font);
    Split("あ", font);
    const GlyphCacheEntry* e = EntryOf(*r, kKeyHiragana);
    ASSERT_NE(e, nullptr);
    const GlyphCell cell = GlyphCellOfSlot(*r, e->CacheSlot);
    const RasterImgView& view = LookupGraphRecord(r->CacheGraph)->RasterView;
    int mismatches = 0, opaque = 0;
    for (int half = 0; half < 2; ++half) {
      for (int y = 0; y < cell.Height; ++y) {
        for (int x = 0; x < cell.Width; ++x) {
          const uint32_t staged = texttest::StagingCellValue(*r, e->CacheSlot, half, x, y);
          const int gx = cell.X + half * r->CacheWidth + x, gy = cell.Y + y;
          const uint32_t g = graphtest::GraphPixel(r->CacheGraph, gx, gy);
          int alpha;
          if (view.Block->AlphaFlag) {
            alpha = static_cast<int>(view.Block->Kind == 0 ? (g >> 16) & 0xFF : g >> 24);
          } else {
            alpha = g == view.Block->TransparentKey ? 0 : 255;
          }
          const int stagedAlpha = type & 2 ? static_cast<int>(staged >> 12) : static_cast<int>(staged >> 15);
          const int stagedFull = type & 2 ? 15 : 1;
          mismatches += (alpha == 0) != (stagedAlpha == 0);
          mismatches += (alpha == 255) != (stagedAlpha == stagedFull);
          opaque += alpha == 255;
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(opaque, 0);
    ReleaseFontHandle(font);
  }
}

// The edge neighbourhoods, seen around a glyph of one pixel (the test font at size 3:
// code 'A' has a 1 × 1 box at level 14).
TEST_F(GlyphCacheTest, EdgeMasksSpreadAsDrawn) {
  struct Case {
    int edge;
    std::vector<std::string> cell;  // type 1: '1' body, '2' edge
  } cases[] = {
      {1, {".2.", "212", ".2."}},
      {2, {".222.", "22222", "22122", "22222", ".222."}},
      {3, {"...2...", ".22222.", ".22222.", "2221222", ".22222.", ".22222.", "...2..."}},
      {4, {"..22222..", ".2222222.", "222222222", "222222222", "222212222", "222222222", "222222222",
           ".2222222.", "..22222.."}},
      {5, {"22222222222", "22222222222", "22222222222", "22222222222", "22222222222", "22222122222",
           "22222222222", "22222222222", "22222222222", "22222222222", "22222222222"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    const int font = MakeFont(3, -1, 1, c.edge);
    const FontRecord* r = FontRecordFromHandle(font);
    ASSERT_GE(r->CellSize, 2 * c.edge + 2);
    Split("A", font);
    const GlyphCacheEntry* e = EntryOf(*r, kKeyA);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->BoxWidth, 1 + 2 * c.edge);
    std::vector<std::string> seen;
    for (int y = 0; y <= 2 * c.edge; ++y) {
      std::string row;
      for (int x = 0; x <= 2 * c.edge; ++x) row += ".12"[texttest::SoftCellValue(*r, e->CacheSlot, x, y)];
      seen.push_back(row);
    }
    EXPECT_EQ(seen, c.cell);
    ReleaseFontHandle(font);
  }
  // Grey levels: the software cache keeps level - 1 in both nibbles; the texture raises
  // the edge to (256 - 16 × (16 - 14)) / 16 = 14. The disc of size 2 covers its centre.
  const int grey = MakeFont(3, -1, 3, 2);
  Split("A", grey);
  const FontRecord* r = FontRecordFromHandle(grey);
  const int slot = EntryOf(*r, kKeyA)->CacheSlot;
  EXPECT_EQ(texttest::SoftCellValue(*r, slot, 2, 2), 0xDD);
  EXPECT_EQ(texttest::SoftCellValue(*r, slot, 0, 2), 0xD0);
  EXPECT_EQ(texttest::SoftCellValue(*r, slot, 0, 0), 0x00);
  ForceFontTextureCacheForTest(1);
  const int texture = MakeFont(3, -1, 3, 2);
  Split("A", texture);
  const FontRecord* t = FontRecordFromHandle(texture);
  const int tslot = EntryOf(*t, kKeyA)->CacheSlot;
  EXPECT_EQ(texttest::StagingCellValue(*t, tslot, 0, 2, 2), 0xDFFFu);  // body level 14
  EXPECT_EQ(texttest::StagingCellValue(*t, tslot, 1, 2, 2), 0xDFFFu);  // edge level 14
  EXPECT_EQ(texttest::StagingCellValue(*t, tslot, 1, 1, 2), 0xDFFFu);
  EXPECT_EQ(texttest::StagingCellValue(*t, tslot, 1, 0, 0), 0x0FFFu);  // white at alpha 0
}

// Type 3 over a table of body and edge coverages, on both screen formats.
TEST_F(GlyphCacheTest, TypeThreeMixesEdgeAndTextByBodyShare) {
  PixelFormatDesc f565{}, f888{};
  BuildPixelFormat(&f565, 16, 0xF800, 0x7E0, 0x1F, 0);
  BuildPixelFormat(&f888, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  struct Format {
    const PixelFormatDesc* f;
    int alphaShift;
    int widths[3];
    int shifts[3];
  } formats[] = {{&f565, 16, {5, 6, 5}, {11, 5, 0}}, {&f888, 24, {8, 8, 8}, {16, 8, 0}}};
  const int text[3] = {200, 40, 255}, edge[3] = {10, 250, 0};
  for (const Format& fm : formats) {
    uint32_t textValue = 0, edgeValue = 0;
    int tc[3], ec[3];
    for (int i = 0; i < 3; ++i) {
      tc[i] = text[i] >> (8 - fm.widths[i]);
      ec[i] = edge[i] >> (8 - fm.widths[i]);
      textValue |= static_cast<uint32_t>(tc[i]) << fm.shifts[i];
      edgeValue |= static_cast<uint32_t>(ec[i]) << fm.shifts[i];
    }
    uint32_t table[256];
    glyphpx::BuildGlyphPixelTable(3, textValue, edgeValue, *fm.f, fm.alphaShift, false, table);
    struct Case {
      int b, e;
    } cases[] = {{15, 0}, {15, 15}, {0, 1}, {0, 15}, {1, 0}, {1, 15}, {7, 8}, {14, 15}, {8, 3}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "b " << c.b << " e " << c.e << " alpha at " << fm.alphaShift);
      uint32_t want;
      if (c.b == 15) {
        want = textValue | 255u << fm.alphaShift;
      } else if (c.b == 0) {
        want = edgeValue | static_cast<uint32_t>(c.e * 16) << fm.alphaShift;
      } else {
        const int alpha = 16 * c.b + (15 - c.b) * c.e;
        const int t = c.b * 4096 / alpha;
        want = static_cast<uint32_t>(alpha) << fm.alphaShift;
        for (int i = 0; i < 3; ++i) {
          const int ch = ec[i] + static_cast<int>(std::floor((tc[i] - ec[i]) * t / 256.0));
          want |= static_cast<uint32_t>(ch) << fm.shifts[i];
        }
      }
      EXPECT_EQ(table[c.b | c.e << 4], want);
    }
    // Type 2 peaks at alpha 240.
    glyphpx::BuildGlyphPixelTable(2, textValue, edgeValue, *fm.f, fm.alphaShift, false, table);
    EXPECT_EQ(table[15], textValue | 240u << fm.alphaShift);
  }
}

// Entries go round as a ring: the glyph rendered longest ago makes room, and its code
// is no longer cached.
TEST_F(GlyphCacheTest, TheOldestGlyphMakesRoom) {
  const int font = MakeFont(120, -1, 0, -1);  // cell 136: 20 glyphs
  FontRecord* r = FontRecordFromHandle(font);
  ASSERT_EQ(r->GlyphCount, 20);
  std::string first20;
  for (int i = 0; i < 20; ++i) first20 += static_cast<char>('a' + i);
  Split(first20.c_str(), font);
  EXPECT_EQ(r->NextEntry, 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(EntryOf(*r, 'a' + i), &r->Entries[i]);
  Split("ba", font);  // both cached: nothing rendered
  EXPECT_EQ(r->NextEntry, 0);
  Split("XY", font);
  EXPECT_EQ(EntryOf(*r, 'X'), &r->Entries[0]);
  EXPECT_EQ(EntryOf(*r, 'Y'), &r->Entries[1]);
  EXPECT_EQ(EntryOf(*r, 'a'), nullptr);
  EXPECT_EQ(EntryOf(*r, 'b'), nullptr);
  EXPECT_EQ(EntryOf(*r, 'c'), &r->Entries[2]);
  EXPECT_EQ(r->NextEntry, 2);
  // Rendering a cached code again moves it and frees its old entry.
  const GlyphCharRecord c{'c', 0, 0};
  EXPECT_EQ(RenderGlyphToCache(font, 1, &c), &r->Entries[2]);
  EXPECT_EQ(r->NextEntry, 3);
  EXPECT_EQ(RenderGlyphToCache(font, 0, &c), nullptr);
  EXPECT_EQ(RenderGlyphToCache(-1, 1, &c), nullptr);
}

// A glyph the layer cannot give is cached as the missing-glyph symbol under its own
// code, with one log line; when that cannot be had either, as a blank of advance 0.
TEST_F(GlyphCacheTest, AGlyphThatCannotBeFetchedBecomesTheMissingGlyph) {
  const TestFace face;
  const int font = MakeFont(16, -1, 2, -1);
  const FontRecord* r = FontRecordFromHandle(font);
  Split("A", font);  // 'A' first, so that a stale entry would show its metrics
  backend_->FailGlyph(kCodeHiragana);
  int width = 0;
  EXPECT_EQ(LayoutCachedString(0, 0, 0, 0, nullptr, nullptr, 1, font, 0, "あA", -1, &width, nullptr),
            face.Advance(kMissingGlyph) + face.Advance(kCodeA));
  const GlyphCacheEntry* e = EntryOf(*r, kKeyHiragana);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e, EntryOf(*r, kKeyA));
  EXPECT_EQ(e->Advance, face.Advance(kMissingGlyph));
  const CellOracle missing(2, 0, r->CellSize, kMissingGlyph, face);
  int mismatches = 0;
  for (int y = 0; y < r->CellSize; ++y)
    for (int x = 0; x < r->CellSize; ++x)
      mismatches += texttest::SoftCellValue(*r, e->CacheSlot, x, y) != missing.Soft(x, y);
  EXPECT_EQ(mismatches, 0);
  const std::string log = Log();
  const std::string line = "GetGlyphOutline 関数が失敗しました";
  ASSERT_NE(log.find(line), std::string::npos);
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos);

  backend_->FailGlyph(0x82A2);  // い
  backend_->FailGlyph(kMissingGlyph);
  EXPECT_EQ(LayoutCachedString(0, 0, 0, 0, nullptr, nullptr, 1, font, 0, "いA", -1, &width, nullptr),
            face.Advance(kCodeA));
  e = EntryOf(*r, 0xA282);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Advance, 0);
  EXPECT_EQ(e->BoxWidth, 0);
  EXPECT_EQ(e->BoxHeight, 0);
}

// A font of the test's own, for outlines the fixed-metric font never makes.
class OddGlyphFont : public plat::Font {
 public:
  plat::FontMetrics Metrics() const override { return {16, 14, 16}; }
  std::string FamilyUtf8() const override { return "odd"; }
  int GlyphOutline(uint32_t code, plat::GlyphFormat format, plat::GlyphMetrics& g, void* buffer,
                   uint32_t size) override {
    g = {};
    g.cellIncX = 12;
    g.originY = 14;
    if (code == 'E') {  // a bitmap size with an empty box
      g.blackBoxX = 5;
      return 64;
    }
    if (code == 'Z') {  // size 0
      g.blackBoxX = g.blackBoxY = 1;
      return 0;
    }
    // Anything else: a box far larger than any cell, every pixel at full level.
    g.blackBoxX = g.blackBoxY = 100;
    const int pitch = plat::GlyphRowPitch(format, 100);
    const int bytes = pitch * 100;
    if (buffer == nullptr) return bytes;
    if (size < static_cast<uint32_t>(bytes)) return -1;
    std::memset(buffer, format == plat::GlyphFormat::Gray17 ? 16 : 0xFF, static_cast<size_t>(bytes));
    return bytes;
  }
};

class OddGlyphBackend : public plat::FontBackend {
 public:
  std::unique_ptr<plat::Font> Open(const plat::FontRequest&) override { return std::make_unique<OddGlyphFont>(); }
};

// Empty boxes and zero sizes are blank glyphs (no row pitch is worked out of them); a
// glyph larger than its cell is written and drawn only inside the cell, also in the last
// cells of the texture cache, whose cells start one pixel in.
TEST_F(GlyphCacheTest, GlyphsStayInsideTheirCells) {
  OddGlyphBackend odd;
  plat::UseFontBackendForTest(odd);
  struct Case {
    int type, edge, texture;
  } cases[] = {{0, -1, 0}, {1, 2, 0}, {3, 4, 0}, {1, 4, 1}, {3, 4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " texture " << c.texture);
    ForceFontTextureCacheForTest(c.texture);
    const int font = MakeFont(16, -1, c.type, c.edge);
    FontRecord* r = FontRecordFromHandle(font);
    ASSERT_NE(r, nullptr);
    const int edge = (c.type & 1) ? c.edge : 0;
    Split("EZ", font);
    for (uint32_t key : {uint32_t{'E'}, uint32_t{'Z'}}) {
      const GlyphCacheEntry* e = EntryOf(*r, key);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->BoxWidth, 2 * edge);
      EXPECT_EQ(e->BoxHeight, 2 * edge);
      EXPECT_EQ(e->Advance, 12 + 2 * edge);
    }
    // The big glyph in the cell before the last leaves the last cell empty...
    const int lastSlot = r->GlyphCount - 1;
    r->NextEntry = lastSlot - 1;
    Split("B", font);
    const GlyphCacheEntry* big = EntryOf(*r, 'B');
    ASSERT_EQ(big, &r->Entries[lastSlot - 1]);
    const GlyphCell lastCell = GlyphCellOfSlot(*r, lastSlot);
    int written = 0;
    for (int y = 0; y < lastCell.Height; ++y) {
      for (int x = 0; x < lastCell.Width; ++x) {
        if (c.texture) {
          written += texttest::StagingCellValue(*r, lastSlot, 0, x, y) != 0;
          written += texttest::StagingCellValue(*r, lastSlot, 1, x, y) != 0;
        } else {
          written += texttest::SoftCellValue(*r, lastSlot, x, y) != 0;
        }
      }
    }
    EXPECT_EQ(written, 0);
    // ...and, in the last cell, stays inside the image; its box is the cell's part.
    Split("C", font);
    const GlyphCacheEntry* last = EntryOf(*r, 'C');
    ASSERT_EQ(last, &r->Entries[lastSlot]);
    EXPECT_EQ(last->BoxWidth, lastCell.Width);
    EXPECT_EQ(last->BoxHeight, lastCell.Height);
    if (c.texture) {
      // Cells of 32 in a side of 512: the last column is cut one pixel short, and the
      // edge half's first column (no cell's) stays empty.
      EXPECT_EQ(r->CellSize, 32);
      EXPECT_EQ(lastCell.Width, 31);
      EXPECT_EQ(lastCell.Height, 31);
      EXPECT_EQ(texttest::StagingCellValue(*r, lastSlot, 0, 31, 0), 0u);
      EXPECT_NE(texttest::StagingCellValue(*r, lastSlot, 0, 30, 30), 0u);
    } else {
      const int want = c.type == 0 ? 1 : (c.type == 1 ? 2 : 0xF0);
      EXPECT_EQ(texttest::SoftCellValue(*r, lastSlot, edge, 0), want);
    }
    ReleaseFontHandle(font);
  }
  plat::UseTestFontBackend();
}

}  // namespace
