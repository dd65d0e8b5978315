/*
 * Exercises the font handle table through its public calls, first on a fake font backend with
 * fixed metrics and then on the system fonts. A handle packs the slot into its low 16 bits and an
 * 11-bit check number above it, with 0x20000000 set. The helpers below take handles apart and
 * build them, so tests can aim at given slots and stale checks. Each test creates fonts, inspects
 * the FontRecord the table keeps, and releases them. The fixture then expects neither the table
 * nor the backend to hold any font, and puts back the global knobs the cases set.
 */
#include "media/graphics/font_handles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "media/core/library_state.h"
#include "media/core/memory.h"
#include "media/core/window.h"
#include "media/graphics/tests/graph_test_support.h"
#include "media/platform/font.h"

namespace {

// Slot is the low 16 bits and the check number bits 16 to 26; Handle puts the check above the slot
// with 0x2000 added, so Handle(2047, 7) is 0x27FF0007.
int SlotOf(int handle) { return handle & 0xFFFF; }
int CheckOf(int handle) { return (handle >> 16) & 0x7FF; }
int Handle(int check, int slot) { return ((check | 0x2000) << 16) | slot; }

// Counts occupied slots straight from the table, so a record left behind shows even where the
// handle calls would refuse it.
int LiveFontCount() {
  int n = 0;
  for (FontRecord* r : g_fontTable.Slots) n += r != nullptr ? 1 : 0;
  return n;
}

// Fonts on the fixed-metric test font; graphics start has made the default font.
class FontHandleTest : public graphtest::GraphTest {
 protected:
  // The screen settings are saved first because cases change depth and path. The test backend must
  // be chosen before graphics start, which makes the default font on it. Resetting it afterwards
  // empties its list of opens, so a test sees only its own.
  void SetUp() override {
    savedScreen_ = g_screenSettings;
    backend_ = &plat::UseTestFontBackend();
    GraphTest::SetUp();
    backend_->Reset();
  }
  // The forced cache mode and the failing allocation go back to -1, and the destroyed flag to 0,
  // before graphics end, so releasing the fonts is not disturbed by what a test left set.
  // Afterwards neither the table nor the backend may hold a font.
  void TearDown() override {
    ForceFontTextureCacheForTest(-1);
    FailTrackedAllocationForTest(-1);
    g_mainWindow.destroyed = 0;
    GraphTest::TearDown();  // graphics end releases every font
    EXPECT_EQ(LiveFontCount(), 0);
    g_screenSettings = savedScreen_;
    EXPECT_EQ(plat::TestFontBackend::LiveFonts(), 0);
    plat::UseSystemFontBackend();
  }

  // A plain font of the test face with every other argument at its default.
  static int MakeFont(const char* face = "テスト") { return CreateFontHandle(face, -1, -1, -1, -1, -1, 0, -1, -1); }

  plat::TestFontBackend* backend_ = nullptr;
  ScreenSettings savedScreen_{};
};

// The test font at size e: height e, max char width e + e/16 (+1 from thickness 6 on).
// The expected figures below are worked out from the cache rules by hand.
TEST_F(FontHandleTest, CacheGeometryFollowsTheMetrics) {
  // For size 16 the max char width is 16 + 16/16 + 1 = 18 and the cell 24. A 512 texture side then
  // holds 512 / 24 = 21 cells per column and 21 x 21 = 441 glyphs, while the memory cache is one
  // cell wide and 568 cells tall. Edge size 3 widens the cell to 32, giving 16 x 16 = 256 in a
  // texture.
  struct Case {
    int size, thickness, type, edge, depth, texture;
    int wantType, cell, line, glyphs, cacheWidth, cacheHeight, perColumn;
    int softBits, softPitch;  // software cache
    int stagingWidth;         // texture cache
  } cases[] = {
      // size 16, thickness 6: max char width 18, cell 24, line 16.
      {16, -1, 0, -1, 16, 0, 0, 24, 16, 568, 24, 568 * 24, 568, 1, 3, 0},
      {16, -1, 0, -1, 16, 1, 0, 24, 16, 441, 512, 512, 21, 0, 0, 512},
      {-16, -1, 0, -1, 16, 0, 0, 24, 16, 568, 24, 568 * 24, 568, 1, 3, 0},
      {0, -1, 0, -1, 16, 0, 0, 24, 16, 568, 24, 568 * 24, 568, 1, 3, 0},
      {16, 4, 2, -1, 16, 0, 2, 24, 16, 568, 24, 568 * 24, 568, 8, 24, 0},
      // Edged: 2 × edge size more in the cell and the line.
      {16, -1, 1, -1, 16, 0, 1, 24, 18, 568, 24, 568 * 24, 568, 8, 24, 0},
      {16, -1, 3, -1, 16, 1, 3, 24, 18, 441, 512, 512, 21, 0, 0, 1024},
      {16, -1, 0, 3, 16, 0, 1, 32, 22, 320, 32, 320 * 32, 320, 8, 32, 0},
      {16, -1, 0, 3, 16, 1, 1, 32, 22, 256, 512, 512, 16, 0, 0, 1024},
      // An odd text height makes an even line.
      {15, -1, 0, -1, 16, 0, 0, 24, 16, 568, 24, 568 * 24, 568, 1, 3, 0},
      // Small cells: the counts stop at 2024.
      {8, 4, 0, -1, 16, 0, 0, 16, 8, 1280, 16, 1280 * 16, 1280, 1, 2, 0},
      {8, 4, 0, -1, 16, 1, 0, 16, 8, 1024, 512, 512, 32, 0, 0, 512},
      {4, 4, 0, -1, 16, 0, 0, 8, 4, 2024, 8, 2024 * 8, 2024, 1, 1, 0},
      {4, 4, 0, -1, 16, 1, 0, 8, 4, 2024, 512, 512, 64, 0, 0, 512},
      // Large cells (max char width 319, cell 328): at least 20 in memory; the texture
      // grows its shorter side first until ten fit.
      {300, -1, 0, -1, 16, 0, 0, 328, 300, 20, 328, 20 * 328, 20, 1, 41, 0},
      {300, -1, 0, -1, 16, 1, 0, 328, 300, 18, 2048, 1024, 3, 0, 0, 2048},
      // No anti-aliasing on an 8-bit screen.
      {16, -1, 2, -1, 8, 0, 0, 24, 16, 568, 24, 568 * 24, 568, 1, 3, 0},
      {16, -1, 3, -1, 8, 0, 1, 24, 18, 568, 24, 568 * 24, 568, 8, 24, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " type " << c.type << " edge " << c.edge << " depth "
                                    << c.depth << " texture " << c.texture);
    // Depth 8 drops the anti-aliasing bit: type 2 is stored as 0 and type 3 as 1.
    g_screenSettings.ColorDepth = c.depth;
    ForceFontTextureCacheForTest(c.texture);
    // Counted before creation so the graphs a texture cache adds can be told apart: one cache
    // graph, plus one edge graph for edged types.
    const int graphs = GetGraphCount();
    const int handle = CreateFontHandle("テスト", c.size, c.thickness, c.type, -1, c.edge, 0, -1, -1);
    const FontRecord* r = FontRecordFromHandle(handle);
    ASSERT_NE(r, nullptr);
    // Size is stored as given, also -16 and 0, though those get the geometry of 16.
    EXPECT_EQ(r->Size, c.size);
    // An edge size of 0 or more makes the font edged even for type 0, as the edge-3 rows show.
    EXPECT_EQ(r->FontType, c.wantType);
    EXPECT_EQ(r->CellSize, c.cell);
    EXPECT_EQ(r->LineHeight, c.line);
    EXPECT_EQ(r->GlyphCount, c.glyphs);
    EXPECT_EQ(r->CacheWidth, c.cacheWidth);
    EXPECT_EQ(r->CacheHeight, c.cacheHeight);
    EXPECT_EQ(r->CellsPerColumn, c.perColumn);
    EXPECT_EQ(r->TextureCache, c.texture);
    // An empty cache: every entry free on its own cell, one terminator.
    EXPECT_EQ(r->NextEntry, 0);
    // Each entry starts on its own cell, and the entry after the last holds -1 to end the list, so
    // Entries has GlyphCount + 1 items.
    EXPECT_EQ(r->Entries[0].CacheSlot, 0);
    EXPECT_EQ(r->Entries[c.glyphs - 1].CacheSlot, c.glyphs - 1);
    EXPECT_EQ(r->Entries[c.glyphs].CacheSlot, -1);
    // Texture staging is 16-bit, so the pitch is twice the width; edged types stage at twice the
    // cache width, 1024 for a 512 cache.
    if (c.texture) {
      EXPECT_EQ(r->SoftCache, nullptr);
      EXPECT_EQ(r->Staging.Width, c.stagingWidth);
      EXPECT_EQ(r->Staging.Height, c.cacheHeight);
      EXPECT_EQ(r->Staging.Pitch, 2 * c.stagingWidth);
      EXPECT_EQ(r->Staging.Format.BitsPerPixel, 16);
      // An alpha channel for grey levels, an alpha test otherwise.
      EXPECT_EQ(r->Staging.Format.AlphaMask, (c.wantType & 2) ? 0xF000u : 0x8000u);
      int width = 0, height = 0;
      ASSERT_EQ(QueryGraphExtent(r->CacheGraph, &width, &height), 0);
      EXPECT_EQ(width, c.stagingWidth);
      EXPECT_EQ(height, c.cacheHeight);
      EXPECT_EQ(r->CacheLost, 0);
      // An edged font's edge graph is as wide as the cache.
      if (c.wantType & 1) {
        ASSERT_EQ(QueryGraphExtent(r->EdgeGraph, &width, &height), 0);
        EXPECT_EQ(width, c.cacheWidth);
        EXPECT_EQ(GetGraphCount(), graphs + 2);
      } else {
        EXPECT_EQ(r->EdgeGraph, -1);
        EXPECT_EQ(GetGraphCount(), graphs + 1);
      }
    } else {
      // The memory cache stores SoftCacheBits per pixel: 1 for plain cells 24 wide gives a pitch
      // of 3 bytes; 8 for grey or edged cells gives 24, or 32 for the edge-3 cell.
      ASSERT_NE(r->SoftCache, nullptr);
      EXPECT_EQ(r->SoftCacheBits, c.softBits);
      EXPECT_EQ(r->SoftCachePitch, c.softPitch);
      EXPECT_EQ(r->CacheGraph, -1);
      EXPECT_EQ(GetGraphCount(), graphs);
    }
    // Releasing gives back every graph the cache made.
    EXPECT_EQ(ReleaseFontHandle(handle), 0);
    EXPECT_EQ(GetGraphCount(), graphs);
  }
}

TEST_F(FontHandleTest, TableHoldsFortyFontsAndReusesSlots) {
  // The default font holds slot 0.
  ASSERT_EQ(LiveFontCount(), 1);
  std::vector<int> handles;
  // Slot 0 belongs to the default font, so the other 39 fill slots 1 to 39 in order.
  for (int i = 1; i < kMaxFontHandles; ++i) {
    handles.push_back(MakeFont());
    ASSERT_EQ(SlotOf(handles.back()), i);
  }
  EXPECT_FALSE(Logged("の限界を超えました"));
  // The 41st font is refused, and only then is the limit logged.
  EXPECT_EQ(MakeFont(), -1);
  EXPECT_TRUE(Logged("作成できるフォントハンドル数 40 の限界を超えました\r\n"));

  // handles[6] sits in slot 7; the next font takes that freed slot with a new check number, so the
  // old handle stays dead.
  ASSERT_EQ(ReleaseFontHandle(handles[6]), 0);
  const int again = MakeFont();
  EXPECT_EQ(SlotOf(again), 7);
  EXPECT_NE(again, handles[6]);

  // A slot asked for must be one of the table's and free; a check number must fit.
  const std::string before = Log();
  // 7 is taken again, 0 holds the default font, 40 and above are past the table, and negative
  // values other than -1 are not slots; MakeFont's -1 lets the table choose.
  for (int slot : {7, 0, 40, 1000, -2, INT_MIN}) EXPECT_EQ(CreateFontHandle("テスト", -1, -1, -1, -1, -1, 0, slot, -1), -1) << slot;
  ASSERT_EQ(ReleaseFontHandle(again), 0);
  // With slot 7 free again, the check number must fit 11 bits: 2048 and -2 are refused without
  // logging, and 2047 gives exactly Handle(2047, 7).
  for (int check : {2048, -2}) EXPECT_EQ(CreateFontHandle("テスト", -1, -1, -1, -1, -1, 0, 7, check), -1) << check;
  EXPECT_EQ(Log(), before);
  EXPECT_EQ(CreateFontHandle("テスト", -1, -1, -1, -1, -1, 0, 7, 2047), Handle(2047, 7));
}

// Values no font can have: an outline below 0 (a cell of no size) or wider than 64, type
// bits beyond edged and anti-aliased, character-set codes past 4.
TEST_F(FontHandleTest, ArgumentsOutsideTheirRangesAreRefusedOrRead) {
  // made 0 means the call fails before any open; otherwise wantType and wantCode are what the
  // record stores.
  struct Case {
    int type, charSetCode, edge;
    int made, wantType, wantCode;
  } cases[] = {
      {1, -1, -2, 0, 0, 0},     {1, -1, 65, 0, 0, 0},      {1, -1, INT_MIN, 0, 0, 0},
      {1, -1, 0, 1, 1, 1},      {0, -1, 64, 1, 1, 1},      {6, -1, -1, 1, 2, 1},
      {-5, -1, -1, 1, 3, 1},    {0, 5, -1, 1, 0, 0},       {0, -7, -1, 1, 0, 0},
      {0, 3, -1, 1, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " code " << c.charSetCode << " edge " << c.edge);
    // Reset so that Opens()[0] is this case's font.
    backend_->Reset();
    const int fonts = LiveFontCount();
    const int handle = CreateFontHandle("テスト", -1, -1, c.type, c.charSetCode, c.edge, 0, -1, -1);
    if (!c.made) {
      EXPECT_EQ(handle, -1);
      EXPECT_EQ(LiveFontCount(), fonts);
      EXPECT_TRUE(backend_->Opens().empty());
      continue;
    }
    const FontRecord* r = FontRecordFromHandle(handle);
    ASSERT_NE(r, nullptr);
    // Type is read as its two low bits (6 gives 2, -5 gives 3 in two's complement), with the edged
    // bit added when an edge size from 0 to 64 is given; codes 5 and -7 become 0, and -1 gives 1
    // here.
    EXPECT_EQ(r->FontType, c.wantType);
    EXPECT_EQ(r->CharSetCode, c.wantCode);
    // The backend is asked for the charset of the stored code, not of the one given.
    EXPECT_EQ(backend_->Opens().at(0).charset, FontCharsetOfCode(c.wantCode));
    ReleaseFontHandle(handle);
  }
}

TEST_F(FontHandleTest, HandlesThatAreNotLiveAreRefused) {
  const int live = MakeFont();
  const int released = MakeFont();
  ASSERT_EQ(ReleaseFontHandle(released), 0);
  const int check = CheckOf(live);
  // A released handle, a graph handle's type bits, slots 40 and 0xFFFF, a wrong check number, the
  // sign bit, -1 and 0.
  const int cases[] = {
      released,
      (live & ~0x78000000) | 0x08000000,  // a graph handle's type
      Handle(check, 40),
      Handle(check, 0xFFFF),
      Handle((check + 1) & 0x7FF, SlotOf(live)),
      live | INT_MIN,
      -1,
      0,
  };
  const std::string before = Log();
  // Sentinels that each refused call must leave as they are.
  int32_t flag = 7;
  char face[kFontFaceNameSize] = "unchanged";
  int size = 99;
  // Every handle-taking call refuses each case with -1 (IsFontHandleValid with 0) and logs
  // nothing.
  for (int h : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << h);
    EXPECT_EQ(IsFontHandleValid(h), 0);
    EXPECT_EQ(FontRecordFromHandle(h), nullptr);
    EXPECT_EQ(ReleaseFontHandle(h), -1);
    EXPECT_EQ(GetFontHandleSize(h), -1);
    EXPECT_EQ(GetFontFaceAndSize(face, &size, &size, h), -1);
    EXPECT_EQ(SetFontCharSpacing(3, h), -1);
    EXPECT_EQ(AttachFontLostFlag(h, &flag), -1);
    EXPECT_EQ(CreateFontCacheGraph(h), -1);
    EXPECT_EQ(ClearFontGlyphCache(h), -1);
  }
  EXPECT_EQ(flag, 7);
  EXPECT_STREQ(face, "unchanged");
  EXPECT_EQ(size, 99);
  EXPECT_EQ(Log(), before);
  // The refusals did not disturb the live font.
  EXPECT_EQ(IsFontHandleValid(live), 1);
}

TEST_F(FontHandleTest, FacesAreTriedInTurn) {
  struct Open {
    const char* face;
    int charset;
    bool italic;
  };
  // refusals is how many opens in a row the backend fails; opens is every attempt expected, in
  // order; failure is the log line when all three attempts fail.
  struct Case {
    const char* face;
    int refusals;
    std::vector<Open> opens;
    const char* failure;  // null: made
  } cases[] = {
      {"ＭＳ 明朝", 0, {{"ＭＳ 明朝", 129, true}}, nullptr},
      {"ＭＳ 明朝", 2, {{"ＭＳ 明朝", 129, true}, {"ＭＳ 明朝", 1, true}, {"ＭＳ 明朝", 128, true}}, nullptr},
      {"ＭＳ 明朝", 3,
       {{"ＭＳ 明朝", 129, true}, {"ＭＳ 明朝", 1, true}, {"ＭＳ 明朝", 128, true}},
       "指定のフォントの作成に失敗しました\r\n"},
      {nullptr, 0, {{"ＭＳ ゴシック", 129, true}}, nullptr},
      {"", 2, {{"ＭＳ ゴシック", 129, true}, {"ＭＳ ゴシック", 1, false}, {"", 1, false}}, nullptr},
      {nullptr, 3,
       {{"ＭＳ ゴシック", 129, true}, {"ＭＳ ゴシック", 1, false}, {"", 1, false}},
       "フォントの作成に失敗しました\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.face ? c.face : "(null)") << " refusals " << c.refusals);
    backend_->Reset();
    backend_->RefuseNextOpens(c.refusals);
    const int fonts = LiveFontCount();
    const int blocks = GetTrackedLiveCount();
    // Character-set code 2 and italic 1; size 20 and weight 700 for thickness 7 must reach the
    // backend unchanged on every attempt.
    const int handle = CreateFontHandle(c.face, 20, 7, 0, 2, -1, 1, -1, -1);
    const auto& opens = backend_->Opens();
    // A named face is retried with charsets 1 and 128 and stays italic; no face means the default
    // face, whose retries drop italic and whose last try has an empty name.
    ASSERT_EQ(opens.size(), c.opens.size());
    for (size_t i = 0; i < opens.size(); ++i) {
      EXPECT_EQ(opens[i].faceCp932, c.opens[i].face) << i;
      EXPECT_EQ(opens[i].charset, c.opens[i].charset) << i;
      EXPECT_EQ(opens[i].italic, c.opens[i].italic) << i;
      EXPECT_EQ(opens[i].size, 20);
      EXPECT_EQ(opens[i].weight, 700);
    }
    if (c.failure != nullptr) {
      EXPECT_EQ(handle, -1);
      EXPECT_TRUE(Logged(c.failure));
      EXPECT_EQ(LiveFontCount(), fonts);
      // A failed font gives back its tracked memory as well as its slot.
      EXPECT_EQ(GetTrackedLiveCount(), blocks);
      continue;
    }
    char face[kFontFaceNameSize];
    int size = 0, thickness = 0;
    ASSERT_EQ(GetFontFaceAndSize(face, &size, &thickness, handle), 0);
    // The record keeps the name it was given, not the face found.
    EXPECT_STREQ(face, c.face != nullptr ? c.face : "");
    EXPECT_EQ(size, 20);
    EXPECT_EQ(thickness, 7);
    // Null outputs are skipped, not refused.
    EXPECT_EQ(GetFontFaceAndSize(nullptr, nullptr, nullptr, handle), 0);
    EXPECT_EQ(ReleaseFontHandle(handle), 0);
  }
}

TEST_F(FontHandleTest, LongFaceNamesAreCutOnACharacterBoundary) {
  // Each character of wide takes two bytes, as the case comments count: 127 fill 254, and the
  // 128th would end past byte 255, so it is dropped whole.
  std::string wide;
  for (int i = 0; i < 150; ++i) wide += "あ";
  struct Case {
    std::string face;
    size_t kept;
  } cases[] = {
      {wide, 254},        // 127 characters: a 128th would need byte 256
      {"x" + wide, 255},  // one byte and 127 characters
      {std::string(300, 'a'), 255},
      {std::string(255, 'a'), 255},
  };
  for (const Case& c : cases) {
    backend_->Reset();
    const int handle = CreateFontHandle(c.face.c_str(), -1, -1, -1, -1, -1, 0, -1, -1);
    ASSERT_NE(handle, -1);
    // Both the name given to the backend and the stored one are these first bytes; 255 single-byte
    // characters are kept whole.
    const std::string kept = c.face.substr(0, c.kept);
    EXPECT_EQ(backend_->Opens().at(0).faceCp932, kept);
    // The copy out stops at the field's 256 bytes.
    std::vector<char> out(kFontFaceNameSize + 16, '#');
    ASSERT_EQ(GetFontFaceAndSize(out.data(), nullptr, nullptr, handle), 0);
    EXPECT_EQ(std::string(out.data()), kept);
    for (size_t i = kFontFaceNameSize; i < out.size(); ++i) EXPECT_EQ(out[i], '#') << i;
    ReleaseFontHandle(handle);
  }
}

TEST_F(FontHandleTest, CheckNumbersWrapAfter2047) {
  // The counter is the next check number to hand out: 2046 and 2047 are used, then it wraps to 0,
  // leaving 1 as the next.
  g_fontTable.NextCheck = 2046;
  const int a = MakeFont();
  const int b = MakeFont();
  const int c = MakeFont();
  EXPECT_EQ(a, Handle(2046, 1));
  EXPECT_EQ(b, Handle(2047, 2));
  EXPECT_EQ(c, Handle(0, 3));
  for (int h : {a, b, c}) EXPECT_EQ(IsFontHandleValid(h), 1);
  // A font made in a slot with a check number of its own leaves the counter alone.
  ASSERT_EQ(ReleaseFontHandle(b), 0);
  // The slot b freed takes check 5 as asked, and the counter stays at 1.
  EXPECT_EQ(CreateFontHandle("テスト", -1, -1, -1, -1, -1, 0, 2, 5), Handle(5, 2));
  EXPECT_EQ(g_fontTable.NextCheck, 1u);
}

TEST_F(FontHandleTest, AFailingStepLeavesNoRecord) {
  // Where the staging image's block comes among a texture font's allocations.
  ForceFontTextureCacheForTest(1);
  const int probe = CreateFontHandle("テスト", -1, -1, 3, -1, -1, 0, -1, -1);
  const FontRecord* r = FontRecordFromHandle(probe);
  ASSERT_NE(r, nullptr);
  // The difference of the tracked ids of the record and of the staging pixels, cut to 16 bits, is
  // used below as the number of allocations to let through before one fails.
  const int stagingAt = static_cast<uint16_t>(HeaderOfTracked(r->Staging.Pixels)->id -
                                              HeaderOfTracked(const_cast<FontRecord*>(r))->id);
  ReleaseFontHandle(probe);

  struct Case {
    int texture;
    int allocationsBefore;
    const char* message;
  } cases[] = {
      {0, 0, "フォント管理用メモリ領域の確保に失敗しました\r\n"},
      {0, 1, "フォントのキャッシュ用メモリの確保に失敗しました in CreateFontHandle\r\n"},
      {1, stagingAt, "文字キャッシュ基本イメージ用のメモリの確保に失敗しました\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ForceFontTextureCacheForTest(c.texture);
    const int fonts = LiveFontCount();
    const int blocks = GetTrackedLiveCount();
    const int graphs = GetGraphCount();
    const int testFonts = plat::TestFontBackend::LiveFonts();
    // 0 fails the record itself, 1 the memory cache after it, and stagingAt the texture font's
    // staging block.
    FailTrackedAllocationForTest(c.allocationsBefore);
    EXPECT_EQ(CreateFontHandle("テスト", -1, -1, 3, -1, -1, 0, -1, -1), -1);
    // Disarmed at once, so the checks and any later creation are not failed.
    FailTrackedAllocationForTest(-1);
    EXPECT_TRUE(Logged(c.message));
    // Every count matches its snapshot: a failure at any of these steps leaves no record, block,
    // graph or backend font.
    EXPECT_EQ(LiveFontCount(), fonts);
    EXPECT_EQ(GetTrackedLiveCount(), blocks);
    EXPECT_EQ(GetGraphCount(), graphs);
    EXPECT_EQ(plat::TestFontBackend::LiveFonts(), testFonts);
  }

  // Once the window is going no font is made.
  backend_->Reset();
  // With the main window marked destroyed, the call returns -1 before asking the backend for a
  // font.
  g_mainWindow.destroyed = 1;
  EXPECT_EQ(MakeFont(), -1);
  EXPECT_TRUE(backend_->Opens().empty());
  g_mainWindow.destroyed = 0;
}

TEST_F(FontHandleTest, AFailedCacheGraphFallsBackToMemory) {
  // The device path with no device: the cache graph cannot be made.
  g_screenSettings.RenderingPathInUse = 1;
  // Type 2 on the device path asks for a texture cache; when its graph fails, the font falls back
  // to a memory cache of 8-bit cells with the memory geometry, 568 cells 24 wide.
  const int handle = CreateFontHandle("テスト", -1, -1, 2, -1, -1, 0, -1, -1);
  // Put back at once, so the rest of the test and TearDown run on the software path.
  g_screenSettings.RenderingPathInUse = 0;
  const FontRecord* r = FontRecordFromHandle(handle);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(Logged("テクスチャ文字キャッシュの作成に失敗しました\r\n"));
  EXPECT_EQ(r->TextureCache, 0);
  EXPECT_EQ(r->CacheGraph, -1);
  EXPECT_EQ(r->Staging.Pixels, nullptr);
  EXPECT_EQ(r->GlyphCount, 568);
  EXPECT_EQ(r->CacheWidth, 24);
  EXPECT_EQ(r->SoftCacheBits, 8);
  ASSERT_NE(r->SoftCache, nullptr);
}

TEST_F(FontHandleTest, CacheGraphIsMadeAgainOnceLost) {
  ForceFontTextureCacheForTest(1);
  const int handle = CreateFontHandle("テスト", -1, -1, 3, -1, -1, 0, -1, -1);
  FontRecord* r = FontRecordFromHandle(handle);
  ASSERT_NE(r, nullptr);
  const int cache = r->CacheGraph;
  // Remaking the cache must leave these new-graph settings as they are; they are compared after
  // it.
  const int depth = GetNewGraphBitDepth(), alphaTest = GetNewGraphAlphaTest(), alpha = GetBlankGraphAlpha();
  EXPECT_EQ(CreateFontCacheGraph(handle), 0);  // nothing lost: nothing made
  EXPECT_EQ(r->CacheGraph, cache);

  // Fakes glyph use, a next entry of 5 and code 0x41 cached, which a rebuild must clear.
  r->NextEntry = 5;
  r->Codes[0x41] = GlyphCodeSlot{1, 0};
  // Deleting every graph raises CacheLost on the font.
  DeleteAllGraphs();
  EXPECT_EQ(r->CacheLost, 1);
  EXPECT_EQ(CreateFontCacheGraph(handle), 0);
  EXPECT_EQ(r->CacheLost, 0);
  EXPECT_EQ(IsGraphHandleValid(r->CacheGraph), 1);
  EXPECT_EQ(IsGraphHandleValid(r->EdgeGraph), 1);
  // Only this font's cache graph and edge graph exist.
  EXPECT_EQ(GetGraphCount(), 2);
  EXPECT_EQ(r->NextEntry, 0);
  EXPECT_EQ(r->Codes[0x41].Cached, 0u);
  // The settings of new graphs are as they were.
  EXPECT_EQ(GetNewGraphBitDepth(), depth);
  EXPECT_EQ(GetNewGraphAlphaTest(), alphaTest);
  EXPECT_EQ(GetBlankGraphAlpha(), alpha);

  // Releasing the font gives both graphs back.
  ASSERT_EQ(ReleaseFontHandle(handle), 0);
  EXPECT_EQ(GetGraphCount(), 0);
}

TEST_F(FontHandleTest, RecreateAllFontsKeepsEveryHandle) {
  ForceFontTextureCacheForTest(1);
  // Leaves only the default font, so the table holds just the three fonts rebuilt below.
  InitFontSystem();
  const int textured = CreateFontHandle("ＭＳ 明朝", 20, 7, 3, 1, 2, 1, -1, -1);
  // gap is released at once, leaving a free slot among the live fonts.
  const int gap = MakeFont();
  const int plain = CreateFontHandle(nullptr, 24, 4, 0, 2, -1, 0, -1, -1);
  ASSERT_EQ(ReleaseFontHandle(gap), 0);
  ASSERT_EQ(SetFontCharSpacing(3, plain), 0);
  ASSERT_EQ(SetFontCharSpacing(-2, textured), 0);
  // Attaching a flag writes 0 to it.
  int32_t lost = 9;
  ASSERT_EQ(AttachFontLostFlag(plain, &lost), 0);
  EXPECT_EQ(lost, 0);
  const int defaultFont = QueryDefaultFontHandle();
  const FontRecord* old = FontRecordFromHandle(textured);
  const int cell = old->CellSize, line = old->LineHeight, glyphs = old->GlyphCount;
  const int graphs = GetGraphCount();
  // Emptied so the count of opens covers only the rebuild: one per live font.
  backend_->Reset();

  EXPECT_EQ(RecreateAllFonts(), 0);
  EXPECT_EQ(backend_->Opens().size(), 3u);
  for (int h : {defaultFont, textured, plain}) EXPECT_EQ(IsFontHandleValid(h), 1);
  EXPECT_EQ(LiveFontCount(), 3);
  const FontRecord* t = FontRecordFromHandle(textured);
  EXPECT_STREQ(t->FaceName, "ＭＳ 明朝");
  EXPECT_EQ(t->Size, 20);
  EXPECT_EQ(t->Thickness, 7);
  EXPECT_EQ(t->FontType, 3);
  EXPECT_EQ(t->CharSetCode, 1);
  EXPECT_EQ(t->EdgeSize, 2);
  EXPECT_EQ(t->Italic, 1);
  EXPECT_EQ(t->CharSpacing, -2);
  EXPECT_EQ(t->CellSize, cell);
  EXPECT_EQ(t->LineHeight, line);
  EXPECT_EQ(t->GlyphCount, glyphs);
  // New cache graphs in place of the old ones.
  EXPECT_EQ(t->TextureCache, 1);
  EXPECT_EQ(IsGraphHandleValid(t->CacheGraph), 1);
  EXPECT_EQ(IsGraphHandleValid(t->EdgeGraph), 1);
  // Each old cache graph is replaced by a new one, so the count stays the same.
  EXPECT_EQ(GetGraphCount(), graphs);
  const FontRecord* p = FontRecordFromHandle(plain);
  EXPECT_STREQ(p->FaceName, "");
  EXPECT_EQ(p->CharSpacing, 3);
  EXPECT_EQ(p->CharSetCode, 2);
  // The released font raised its owner's flag; the re-made one has none attached.
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(p->LostFlag, nullptr);

  // A flag attached again is raised by the next rebuild, also where the font cannot be
  // made again and its handle dies.
  lost = 9;
  ASSERT_EQ(AttachFontLostFlag(plain, &lost), 0);
  // Every open fails: each font is lost, its handle dies and its flag is raised, yet the call
  // still returns 0.
  backend_->RefuseNextOpens(1000);
  EXPECT_EQ(RecreateAllFonts(), 0);
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(LiveFontCount(), 0);
  EXPECT_EQ(GetGraphCount(), 0);
}

TEST_F(FontHandleTest, ReleaseSetsTheLostFlag) {
  const int handle = MakeFont();
  int32_t lost = 5;
  ASSERT_EQ(AttachFontLostFlag(handle, &lost), 0);
  EXPECT_EQ(lost, 0);
  ASSERT_EQ(ReleaseFontHandle(handle), 0);
  EXPECT_EQ(lost, 1);
  // Detached again with null.
  const int other = MakeFont();
  lost = 0;
  ASSERT_EQ(AttachFontLostFlag(other, &lost), 0);
  // Null detaches the flag, so the release leaves lost at 0.
  ASSERT_EQ(AttachFontLostFlag(other, nullptr), 0);
  ASSERT_EQ(ReleaseFontHandle(other), 0);
  EXPECT_EQ(lost, 0);
}

TEST_F(FontHandleTest, DefaultFontFollowsItsSettings) {
  const int first = QueryDefaultFontHandle();
  const FontRecord* r = FontRecordFromHandle(first);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->FaceName, "");
  EXPECT_EQ(r->Size, 16);
  EXPECT_EQ(r->Thickness, 6);
  EXPECT_EQ(r->FontType, 0);
  EXPECT_EQ(r->EdgeSize, 1);
  EXPECT_EQ(r->CharSetCode, g_charSetKind);
  EXPECT_EQ(GetDefaultFontSize(), 16);

  // The same values keep the font.
  EXPECT_EQ(SetDefaultFontSizeThickness("どれでも", 16, 6), 0);
  // The same size and thickness keep the font whatever face is given, and -1 keeps each value; no
  // font is opened.
  EXPECT_EQ(SetDefaultFontSizeThickness(nullptr, -1, -1), 0);
  EXPECT_EQ(QueryDefaultFontHandle(), first);
  EXPECT_TRUE(backend_->Opens().empty());

  // New values make it again, with the default spacing.
  g_fontTable.Default.CharSpacing = 2;
  // The spacing set in the defaults reaches the remade font; a new size replaces the handle, the
  // old one dies and thickness 6 is kept.
  EXPECT_EQ(SetDefaultFontSizeThickness(nullptr, 20, -1), 0);
  const int second = QueryDefaultFontHandle();
  EXPECT_NE(second, first);
  EXPECT_EQ(IsFontHandleValid(first), 0);
  EXPECT_EQ(GetDefaultFontSize(), 20);
  EXPECT_EQ(FontRecordFromHandle(second)->Thickness, 6);
  EXPECT_EQ(FontRecordFromHandle(second)->CharSpacing, 2);

  // A released default font comes back on next use.
  ASSERT_EQ(ReleaseFontHandle(second), 0);
  // Asking for the size remakes the released default font.
  EXPECT_EQ(GetDefaultFontSize(), 20);
  EXPECT_EQ(IsFontHandleValid(QueryDefaultFontHandle()), 1);

  // While it cannot be made, its size is -1.
  ReleaseFontHandle(QueryDefaultFontHandle());
  // Three refusals fail every face tried, so the size is -1; the next call succeeds and gives 20.
  backend_->RefuseNextOpens(3);
  EXPECT_EQ(GetDefaultFontSize(), -1);
  EXPECT_EQ(GetDefaultFontSize(), 20);
}

TEST_F(FontHandleTest, InitFontSystemKeepsOnlyTheDefaultFont) {
  SetDefaultFontSizeThickness(nullptr, 20, 3);
  const int oldDefault = QueryDefaultFontHandle();
  // Spacing set on the live font, which the rebuilt default does not keep.
  SetFontCharSpacing(4, oldDefault);
  const int other = MakeFont();
  // The default font's own values are remembered, not the settings.
  g_fontTable.Default.Size = 30;

  // Only the log written by this call is searched.
  const size_t mark = Log().size();
  EXPECT_EQ(InitFontSystem(), 0);
  const std::string lines = Log().substr(mark);
  const size_t begin = lines.find("フォントの初期化を行います\r\n");
  EXPECT_NE(begin, std::string::npos);
  const size_t end = lines.find(":フォントの初期化は正常に終了しました\r\n");  // not indented
  EXPECT_NE(end, std::string::npos);
  EXPECT_GT(end, begin);
  EXPECT_EQ(IsFontHandleValid(other), 0);
  EXPECT_EQ(IsFontHandleValid(oldDefault), 0);
  // Every other font is gone; the default is remade with the live font's 20 and 3 and spacing 0.
  EXPECT_EQ(LiveFontCount(), 1);
  const FontRecord* r = FontRecordFromHandle(QueryDefaultFontHandle());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Size, 20);
  EXPECT_EQ(r->Thickness, 3);
  EXPECT_EQ(r->CharSpacing, 0);

  // Without a live default font it comes from the settings.
  ReleaseFontHandle(QueryDefaultFontHandle());
  EXPECT_EQ(InitFontSystem(), 0);
  // With no live default, the size 30 from the settings is used.
  EXPECT_EQ(GetFontHandleSize(QueryDefaultFontHandle()), 30);

  // Ending the module releases the default font too.
  EXPECT_EQ(EndFontModule(), 0);
  EXPECT_EQ(LiveFontCount(), 0);
}

// The game's font on the system fonts: IPA Mincho at 16 and thickness 6, emboldened (max
// char width 18); the default face, IPA Gothic (17 emboldened).
class SystemFontHandleTest : public graphtest::GraphTest {
 protected:
  // The system backend goes in before graphics start, so the default font comes from the system
  // fonts.
  void SetUp() override {
    plat::UseSystemFontBackend();
    GraphTest::SetUp();
  }
  // Clears any forced cache mode before graphics end.
  void TearDown() override {
    ForceFontTextureCacheForTest(-1);
    GraphTest::TearDown();
  }
};

TEST_F(SystemFontHandleTest, GameFontGeometry) {
  struct Case {
    const char* face;
    int type, texture;
    int height, ascent, maxCharWidth;
    int cell, line, glyphs;
  } cases[] = {
      {"ＭＳ 明朝", 2, 0, 16, 14, 18, 24, 16, 568},
      {"ＭＳ 明朝", 2, 1, 16, 14, 18, 24, 16, 441},
      {nullptr, 0, 0, 16, 14, 17, 24, 16, 568},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.face ? c.face : "(null)") << " texture " << c.texture);
    ForceFontTextureCacheForTest(c.texture);
    const int handle = CreateFontHandle(c.face, -1, -1, c.type, -1, -1, 0, -1, -1);
    const FontRecord* r = FontRecordFromHandle(handle);
    ASSERT_NE(r, nullptr);
    const plat::FontMetrics m = r->Font->Metrics();
    EXPECT_EQ(m.height, c.height);
    EXPECT_EQ(m.ascent, c.ascent);
    EXPECT_EQ(m.maxCharWidth, c.maxCharWidth);
    EXPECT_EQ(r->CellSize, c.cell);
    EXPECT_EQ(r->LineHeight, c.line);
    EXPECT_EQ(r->GlyphCount, c.glyphs);
    ReleaseFontHandle(handle);
  }
}

}  // namespace
