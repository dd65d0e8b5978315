// Shared by the text tests: graphics started on the software path at a chosen screen
// depth with the fixed-metric test font, the font's figures, the cache rules written
// out pixel by pixel as an oracle, and reads of the screen image.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "media/graphics/font_handles.h"
#include "media/graphics/glyph_cache.h"
#include "media/graphics/screen_readback.h"
#include "media/graphics/tests/graph_test_support.h"
#include "media/platform/font.h"
#include "media/raster/soft_draw.h"

namespace texttest {

// The fixed-metric test font at size e, bold from thickness 6.
struct TestFace {
  int e = 16;
  int bold = 1;
  int Ascent() const { return e - e / 8; }
  int Advance(uint32_t code) const { return (code < 0x100 ? e / 2 : e) + bold; }
  int BoxWidth(uint32_t code) const { return std::max(1, Advance(code) - 2); }
  int BoxHeight() const { return std::max(1, e - 2); }
};

// The edge neighbourhoods as the rule draws them, '#' where the edge reaches.
inline std::vector<std::string> EdgePicture(int size) {
  switch (size) {
    case 1: return {".#.", "#.#", ".#."};
    case 2: return {".###.", "#####", "#####", "#####", ".###."};
    case 3: return {"...#...", ".#####.", ".#####.", "#######", ".#####.", ".#####.", "...#..."};
    case 4:
      return {"..#####..", ".#######.", "#########", "#########", "#########",
              "#########", "#########", ".#######.", "..#####.."};
    default: return std::vector<std::string>(2 * size + 1, std::string(2 * size + 1, '#'));
  }
}

// A cell of the cache as the rules make it for one glyph of the test font. Coordinates
// are the cell's; the glyph box starts at (shift, shift).
class CellOracle {
 public:
  CellOracle(int type, int edge, int cell, uint32_t code, const TestFace& face)
      : type_(type), edge_((type & 1) ? edge : 0), cell_(cell), code_(code), boxW_(face.BoxWidth(code)),
        boxH_(face.BoxHeight()) {
    picture_ = EdgePicture(edge_);
  }

  // Monochrome fonts read bits, grey ones levels 0..16.
  int Level(int x, int y) const {
    const int gx = x - edge_, gy = y - edge_;
    if (gx < 0 || gy < 0 || gx >= boxW_ || gy >= boxH_) return 0;
    return (type_ & 2) ? plat::TestFontLevel(code_, gx, gy) : (plat::TestFontBit(code_, gx, gy) ? 1 : 0);
  }
  bool Reaches(int dx, int dy) const {
    if (dx < -edge_ || dx > edge_ || dy < -edge_ || dy > edge_) return false;
    return picture_[dy + edge_][dx + edge_] == '#';
  }
  // The strongest body level whose edge reaches (x, y), or 0.
  int EdgeReach(int x, int y) const {
    int best = 0;
    for (int by = edge_; by < edge_ + boxH_; ++by)
      for (int bx = edge_; bx < edge_ + boxW_; ++bx)
        if (Level(bx, by) > 0 && Reaches(x - bx, y - by)) best = std::max(best, Level(bx, by));
    return best;
  }

  // The software cache's byte (types 1 to 3) or bit (type 0).
  int Soft(int x, int y) const {
    const int l = Level(x, y);
    switch (type_) {
      case 0: return l;
      case 1: return l ? 1 : (EdgeReach(x, y) ? 2 : 0);
      case 2: return std::max(l - 1, 0);
      default: return std::max(l - 1, 0) | std::max(EdgeReach(x, y) - 1, 0) << 4;
    }
  }

  // The staging image's 16-bit body and edge pixels: A1R5G5B5 white for covered pixels
  // of plain fonts; A4R4G4B4 for grey ones, level v as (v << 12) - 1, 0 as 0x0FFF.
  uint32_t TextureBody(int x, int y) const {
    const bool inBox = x >= edge_ && y >= edge_ && x < edge_ + boxW_ && y < edge_ + boxH_;
    const int l = Level(x, y);
    if (type_ & 2) return inBox ? Grey(l) : 0;
    return l ? 0xFFFF : 0;
  }
  uint32_t TextureEdge(int x, int y) const {
    if (!(type_ & 2)) return EdgeReach(x, y) ? 0xFFFF : 0;
    if (greyEdge_.empty()) BuildGreyEdge();
    if (x >= boxW_ + 2 * edge_ || y >= boxH_ + 2 * edge_) return 0;
    return Grey(greyEdge_[static_cast<size_t>(y) * cell_ + x]);
  }

 private:
  static uint32_t Grey(int v) { return v == 0 ? 0x0FFF : (static_cast<uint32_t>(v) << 12) - 1; }
  // Each covering body level l raises the edge level e to (256 - (16 - e)(16 - l)) / 16,
  // body pixels row by row, their neighbourhood row by row.
  void BuildGreyEdge() const {
    greyEdge_.assign(static_cast<size_t>(cell_) * cell_, 0);
    for (int by = 0; by < cell_; ++by)
      for (int bx = 0; bx < cell_; ++bx) {
        const int l = Level(bx, by);
        if (l == 0) continue;
        for (int dy = -edge_; dy <= edge_; ++dy)
          for (int dx = -edge_; dx <= edge_; ++dx) {
            const int x = bx + dx, y = by + dy;
            if (!Reaches(dx, dy) || x < 0 || y < 0 || x >= cell_ || y >= cell_) continue;
            int& e = greyEdge_[static_cast<size_t>(y) * cell_ + x];
            e = (256 - (16 - e) * (16 - l)) / 16;
          }
      }
  }

  int type_, edge_, cell_;
  uint32_t code_;
  int boxW_, boxH_;
  std::vector<std::string> picture_;
  mutable std::vector<int> greyEdge_;
};

// A cell of a font's cache as it stands: software bytes or bits, or staging pixels of
// the body (half 0) or edge (half 1).
inline int SoftCellValue(const FontRecord& r, int slot, int x, int y) {
  const uint8_t* row = r.SoftCache + static_cast<ptrdiff_t>(r.SoftCachePitch) * (slot * r.CellSize + y);
  return r.FontType == 0 ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x];
}
inline uint32_t StagingCellValue(const FontRecord& r, int slot, int half, int x, int y) {
  const GlyphCell cell = GlyphCellOfSlot(r, slot);
  uint16_t v;
  std::memcpy(&v, r.Staging.Pixels + r.Staging.Pitch * (cell.Y + y) + 2 * (cell.X + x + half * r.CacheWidth), 2);
  return v;
}

// The draw target read back whole through the back-buffer lock: raw pixel values.
class ReadBack {
 public:
  ReadBack() {
    int width = 0, height = 0;
    QueryScreenSizeDefaulted(&width, &height);
    const QzRect whole{0, 0, width, height};
    BaseImage image{};
    EXPECT_EQ(LockBackBuffer(&whole, &image), 0);
    width_ = image.Width;
    height_ = image.Height;
    const int bytes = image.Format.BytesPerPixel;
    pixels_.resize(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        uint32_t p = 0;
        std::memcpy(&p, image.Pixels + static_cast<ptrdiff_t>(image.Pitch) * y + bytes * x, bytes);
        pixels_[static_cast<size_t>(y) * width_ + x] = p;
      }
    }
    UnlockBackBuffer();
  }
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
      ADD_FAILURE() << "read back outside the screen at " << x << ", " << y;
      return 0;
    }
    return pixels_[static_cast<size_t>(y) * width_ + x];
  }
  // Pixels of the area that differ from a raw value.
  int CountOtherThan(uint32_t value, const QzRect& area) const {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += At(x, y) != value;
    return n;
  }
  int CountOtherThan(uint32_t value) const { return CountOtherThan(value, {0, 0, width_, height_}); }

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
};

// Graphics on the software path at the given depth, the test font in use.
class TextTest : public graphtest::GraphTest {
 protected:
  explicit TextTest(int depth = 16) : depth_(depth) {}
  void SetUp() override {
    savedScreen_ = g_screenSettings;
    backend_ = &plat::UseTestFontBackend();
    g_screenSettings.ColorDepth = depth_;
    GraphTest::SetUp();
    backend_->Reset();
  }
  void TearDown() override {
    ForceFontTextureCacheForTest(-1);
    GraphTest::TearDown();
    g_screenSettings = savedScreen_;
    plat::UseSystemFontBackend();
  }

  // A font of the test face; -1 keeps an argument's default.
  static int MakeFont(int size, int thickness, int type, int edge) {
    return CreateFontHandle("テスト", size, thickness, type, -1, edge, 0, -1, -1);
  }
  // The entry a character is cached in, or null.
  static const GlyphCacheEntry* EntryOf(const FontRecord& r, uint32_t key) {
    const GlyphCodeSlot& s = r.Codes[key];
    return s.Cached == 1 ? &r.Entries[s.Entry] : nullptr;
  }
  // Clears the whole screen image to a raw value.
  static void FillScreen(uint32_t value) { ClearRasterImgRect(&g_screenRasterImg, nullptr, value); }

  int depth_;
  plat::TestFontBackend* backend_ = nullptr;
  ScreenSettings savedScreen_{};
};

}  // namespace texttest
