// Rotated image kernel: the set-up's box and steps and whole pictures of both depths at
// angles 0, plus and minus a quarter turn and a half turn and at power-of-two scales
// (exact); at other
// angles and scales, every drawn pixel shows the texel that its exact inverse position
// falls in, and every pixel whose position lies inside the source is drawn; the
// mirrored path; far centres and tall sources.

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "media/raster/rotated_image.h"
#include "media/raster/tests/primitive_test_support.h"

namespace {

constexpr float kQuarter = 1.5707964f;  // pi / 2 as a float
constexpr float kHalf = 3.1415927f;     // pi as a float
constexpr int32_t kOne = 262144;

class RotatedTest : public PrimitiveTest {
 protected:
  // A source whose every texel is its own number: y * width + x + 1.
  RasterImgView* Numbered(int width, int height, int kind = 0) {
    RasterImgView* src = Image(width, height, kind);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) SetPixel(src, x, y, static_cast<uint32_t>(y * width + x + 1));
    }
    return src;
  }
  static uint32_t Number(int width, int tx, int ty) { return static_cast<uint32_t>(ty * width + tx + 1); }
};

TEST_F(RotatedTest, SetUpOfBoxAndSteps) {
  struct Case {
    const char* name;
    int w, h, cx, cy;
    float angle, scale;
    QzRect clip;
    QzRect box;
    int32_t u, v, stepUX, stepVX, stepUY, stepVY;
  };
  const QzRect all{0, 0, 100, 100};
  const Case cases[] = {
      // Corners (8, 8) to (12, 12); the box grows by 2 up and left, 4 down and right.
      {"unturned", 4, 4, 10, 10, 0.0f, 1.0f, all, {6, 6, 16, 16}, -2 * kOne, -2 * kOne, kOne, 0, 0, kOne},
      {"quarter turn", 4, 4, 10, 10, kQuarter, 1.0f, all, {6, 6, 16, 16}, -2 * kOne, 6 * kOne, 0, -kOne, kOne, 0},
      {"quarter turn back", 4, 4, 10, 10, -kQuarter, 1.0f, all, {6, 6, 16, 16}, 6 * kOne, -2 * kOne, 0, kOne, -kOne,
       0},
      {"half turn", 4, 4, 10, 10, kHalf, 1.0f, all, {6, 6, 16, 16}, 6 * kOne, 6 * kOne, -kOne, 0, 0, -kOne},
      {"doubled", 4, 4, 10, 10, 0.0f, 2.0f, all, {4, 4, 18, 18}, -kOne, -kOne, kOne / 2, 0, 0, kOne / 2},
      {"halved", 4, 4, 10, 10, 0.0f, 0.5f, all, {7, 7, 15, 15}, -4 * kOne, -4 * kOne, 2 * kOne, 0, 0, 2 * kOne},
      // Odd sizes drop the half texel: the centre texel is (2, 1).
      {"odd size", 5, 3, 10, 10, 0.0f, 1.0f, all, {5, 6, 16, 15}, -3 * kOne, -3 * kOne, kOne, 0, 0, kOne},
      {"clipped", 4, 4, 10, 10, 0.0f, 1.0f, {8, 0, 12, 9}, {8, 6, 12, 9}, 0, -2 * kOne, kOne, 0, 0, kOne},
      // Negative scale: a half turn.
      {"negative scale", 4, 4, 10, 10, 0.0f, -1.0f, all, {6, 6, 16, 16}, 6 * kOne, 6 * kOne, -kOne, 0, 0, -kOne},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RotatedSetup s;
    int32_t corners[8];
    ASSERT_EQ(PlanRotatedDraw(c.w, c.h, c.cx, c.cy, c.angle, c.scale, false, c.clip, &s, corners), RotatedPlan::Box);
    EXPECT_EQ(s.box.left, c.box.left);
    EXPECT_EQ(s.box.top, c.box.top);
    EXPECT_EQ(s.box.right, c.box.right);
    EXPECT_EQ(s.box.bottom, c.box.bottom);
    EXPECT_EQ(s.u, c.u);
    EXPECT_EQ(s.v, c.v);
    EXPECT_EQ(s.stepUX, c.stepUX);
    EXPECT_EQ(s.stepVX, c.stepVX);
    EXPECT_EQ(s.stepUY, c.stepUY);
    EXPECT_EQ(s.stepVY, c.stepVY);
  }

  // The mirrored plan hands the rotated corners over in whole pixels: top-right,
  // top-left, bottom-right, bottom-left of the source.
  RotatedSetup s;
  int32_t corners[8];
  ASSERT_EQ(PlanRotatedDraw(4, 4, 10, 10, 0.0f, 1.0f, true, all, &s, corners), RotatedPlan::Mirrored);
  EXPECT_EQ(std::vector<int32_t>(corners, corners + 8), (std::vector<int32_t>{12, 8, 8, 8, 12, 12, 8, 12}));
  // Wholly outside the clip, and the scales and angles that have no picture.
  EXPECT_EQ(PlanRotatedDraw(4, 4, 10, 10, 0.0f, 1.0f, false, {17, 0, 30, 30}, &s, corners), RotatedPlan::Nothing);
  for (float bad : {0.0f, -0.0f, NAN, INFINITY, -INFINITY}) {
    EXPECT_EQ(PlanRotatedDraw(4, 4, 10, 10, 0.5f, bad, false, all, &s, corners), RotatedPlan::Nothing) << bad;
    EXPECT_EQ(PlanRotatedDraw(4, 4, 10, 10, 0.5f, bad, true, all, &s, corners), RotatedPlan::Nothing) << bad;
  }
  for (float bad : {NAN, INFINITY, -INFINITY}) {
    EXPECT_EQ(PlanRotatedDraw(4, 4, 10, 10, bad, 1.0f, false, all, &s, corners), RotatedPlan::Nothing) << bad;
  }
}

// Whole pictures where the mapping is exact: destination pixel (x, y) shows the texel
// that (x - cx, y - cy) maps to, or keeps its background outside the source.
TEST_F(RotatedTest, ExactPictures) {
  struct Case {
    const char* name;
    float angle, scale;
    // Source texel (scaled by 2 to carry halves) of the offset from the centre.
    std::function<void(int dx, int dy, int* u2, int* v2)> map;
  };
  const Case cases[] = {
      {"unturned", 0.0f, 1.0f, [](int dx, int dy, int* u, int* v) { *u = 2 * dx, *v = 2 * dy; }},
      // A quarter turn clockwise: the transposed source, flipped left to right.
      {"quarter turn", kQuarter, 1.0f, [](int dx, int dy, int* u, int* v) { *u = 2 * dy, *v = -2 * dx; }},
      {"quarter turn back", -kQuarter, 1.0f, [](int dx, int dy, int* u, int* v) { *u = -2 * dy, *v = 2 * dx; }},
      {"half turn", kHalf, 1.0f, [](int dx, int dy, int* u, int* v) { *u = -2 * dx, *v = -2 * dy; }},
      {"doubled", 0.0f, 2.0f, [](int dx, int dy, int* u, int* v) { *u = dx, *v = dy; }},
      {"halved", 0.0f, 0.5f, [](int dx, int dy, int* u, int* v) { *u = 4 * dx, *v = 4 * dy; }},
      {"quarter turn, doubled", kQuarter, 2.0f, [](int dx, int dy, int* u, int* v) { *u = dy, *v = -dx; }},
  };
  for (const Case& c : cases) {
    for (const auto& size : {std::pair<int, int>{6, 4}, std::pair<int, int>{5, 7}}) {
      for (int kind : {0, 1}) {
        SCOPED_TRACE(testing::Message() << c.name << " " << size.first << "x" << size.second << " kind " << kind);
        const int w = size.first, h = size.second;
        RasterImgView* src = Numbered(w, h, kind);
        RasterImgView* dest = Image(31, 29, kind, 0xFFFF);
        const int cx = 14, cy = 13;
        DrawRasterImgRotated(dest, src, cx, cy, c.angle, c.scale, 0, 0, nullptr);
        int drawn = 0;
        for (int y = 0; y < dest->Height; ++y) {
          for (int x = 0; x < dest->Width; ++x) {
            int u2, v2;
            c.map(x - cx, y - cy, &u2, &v2);
            // floor(u2 / 2) + (w >> 1), in texels.
            const int tx = (u2 >= 0 ? u2 / 2 : -((1 - u2) / 2)) + (w >> 1);
            const int ty = (v2 >= 0 ? v2 / 2 : -((1 - v2) / 2)) + (h >> 1);
            const bool inside = tx >= 0 && tx < w && ty >= 0 && ty < h;
            const uint32_t expected = inside ? Number(w, tx, ty) : 0xFFFF;
            drawn += inside ? 1 : 0;
            ASSERT_EQ(Pixel(dest, x, y), expected) << x << "," << y;
          }
        }
        EXPECT_EQ(drawn, static_cast<int>(std::lround(w * h * c.scale * c.scale)));
      }
    }
  }
}

// At any angle and scale, a drawn pixel shows the texel that its exact inverse position
// falls in, and a pixel whose exact position lies inside the source (away from its
// border by more than the fixed point's error) is drawn. Together these fix the picture's
// place, turning direction, size and coverage.
TEST_F(RotatedTest, PixelsFollowTheExactInverseMapping) {
  std::mt19937 rng(0x207A7Eu);
  const int w = 13, h = 9;
  RasterImgView* src = Numbered(w, h);
  RasterImgView* dest = Image(61, 57, 0);
  int checked = 0;
  for (int t = 0; t < 60; ++t) {
    const float angle = std::uniform_real_distribution<float>(-6.5f, 6.5f)(rng);
    const float scale = std::uniform_real_distribution<float>(0.4f, 3.0f)(rng) * (t % 7 == 0 ? -1.0f : 1.0f);
    const int cx = std::uniform_int_distribution<int>(10, 50)(rng), cy = std::uniform_int_distribution<int>(10, 46)(rng);
    ClearRasterImgRect(dest, nullptr, 0xFFFF);
    DrawRasterImgRotated(dest, src, cx, cy, angle, scale, 0, 0, nullptr);
    const double c = std::cos(static_cast<double>(angle)), s = std::sin(static_cast<double>(angle));
    int failures = 0;
    for (int y = 0; y < dest->Height; ++y) {
      for (int x = 0; x < dest->Width; ++x) {
        const double dx = x - cx, dy = y - cy;
        const double u = (dx * c + dy * s) / scale + (w >> 1);
        const double v = (dy * c - dx * s) / scale + (h >> 1);
        const uint32_t p = Pixel(dest, x, y);
        if (p != 0xFFFF) {
          const int tx = static_cast<int>((p - 1) % w), ty = static_cast<int>((p - 1) / w);
          failures += (u < tx - 0.01 || u > tx + 1.01 || v < ty - 0.01 || v > ty + 1.01) ? 1 : 0;
          ++checked;
        } else if (u > 0.01 && u < w - 0.01 && v > 0.01 && v < h - 0.01) {
          ++failures;
        }
      }
    }
    ASSERT_EQ(failures, 0) << "angle " << angle << " scale " << scale << " centre " << cx << "," << cy;
  }
  EXPECT_GT(checked, 5000);
}

// A mirrored draw goes through the quad kernel: at angle 0 the source appears flipped
// left to right in columns 9 to 12 (the corner that receives u = width maps to column
// 8, which is left alone), honouring the transparent key there.
TEST_F(RotatedTest, MirroredDrawThroughTheQuad) {
  RasterImgView* src = Numbered(4, 4);
  src->Block->TransparentKey = Number(4, 1, 2);
  RasterImgView* dest = Image(20, 20, 0, 0xFFFF);
  DrawRasterImgRotated(dest, src, 10, 10, 0.0f, 1.0f, 1, 1, nullptr);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 9 && x <= 12 && y >= 8 && y <= 11;
      uint32_t expected = inside ? Number(4, 12 - x, y - 8) : 0xFFFF;
      if (expected == src->Block->TransparentKey) expected = 0xFFFF;
      ASSERT_EQ(Pixel(dest, x, y), expected) << x << "," << y;
    }
  }
}

// The set-up's products in 64 bits: a centre 20000 pixels away, its picture scaled up
// to reach the destination, shows its own texels where the 32-bit products would wrap.
TEST_F(RotatedTest, FarCentreAtItsTruePlace) {
  RasterImgView* src = Numbered(4, 4);
  RasterImgView* dest = Image(10, 10, 0);
  DrawRasterImgRotated(dest, src, 20000, 5, 0.0f, 16384.0f, 0, 0, nullptr);
  // Texel column 0 (x - 20000 lies in -20000..-19991, 16384 pixels a texel); rows above
  // the centre row take texel row 1, the rest row 2.
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) ASSERT_EQ(Pixel(dest, x, y), Number(4, 0, y < 5 ? 1 : 2)) << x << "," << y;
  }
  // Shrunk so far that its positions leave the fixed point: nothing.
  ClearRasterImgRect(dest, nullptr, 0);
  DrawRasterImgRotated(dest, src, 5, 5, 0.3f, 1.0e-6f, 0, 0, nullptr);
  EXPECT_EQ(Pixels(dest), std::vector<uint32_t>(100, 0));
}

// Sources taller than 4096 rows are drawn to their last row, and a palette source is
// read in place whatever its entry count says.
TEST_F(RotatedTest, TallSourcesAndPaletteCounts) {
  const int h = 5001;
  RasterImgView* tall = Numbered(3, h);
  RasterImgView* dest = Image(5, h + 4, 0);
  DrawRasterImgRotated(dest, tall, 2, 2 + h / 2, 0.0f, 1.0f, 0, 0, nullptr);
  for (int y : {0, 4095, 4096, 4097, h - 1}) {
    for (int x = 0; x < 3; ++x) ASSERT_EQ(Pixel(dest, x + 1, y + 2), Number(3, x, y)) << x << "," << y;
  }

  for (int32_t count : {0, 1, 256, 1 << 30, -5}) {
    SCOPED_TRACE(count);
    RasterImgView* src = Image(2, 2, 0, 200, 1, 0);
    src->Block->PaletteCount = count;
    pixel::Store16(src->Block->Palette + 2 * 200, 0x1357);
    RasterImgView* out = Image(4, 4, 0);
    DrawRasterImgRotated(out, src, 2, 2, 0.0f, 1.0f, 0, 0, nullptr);
    EXPECT_EQ(Pixel(out, 1, 1), 0x1357u);
    EXPECT_EQ(Pixel(out, 2, 2), 0x1357u);
  }
}

}  // namespace
