// Textured draws that must draw nothing (and their in-range neighbours that must draw):
// destinations and modes without loops, sources and blend images past the fixed
// point's 8191 texels, blend images smaller than the source, vertices and corners
// outside -8192..8191; and the quad kernel's split and quick rejection.

#include <cstdint>
#include <string>
#include <vector>

#include "media/raster/tests/primitive_test_support.h"

namespace {

class TexturedRefusalTest : public PrimitiveTest {
 protected:
  static constexpr uint32_t kBackground = 0x0841;
  static constexpr uint32_t kTexel = 0xF00F;

  RasterImgView* Source(int width, int height, int kind = 0) {
    return Image(width, height, kind, kind == 0 ? kTexel : 0x00F000F0u);
  }
  // Whether the kernel changed any pixel of a fresh destination of the kind.
  bool Draws(const TexturedKernel& k, const RasterImgView* src, const RasterImgView* blend, int destKind = 0,
             int destPalette = 0, int destAlpha = 0) {
    RasterImgView* dest = Image(8, 8, destKind, kBackground, destPalette, destAlpha);
    const std::vector<uint32_t> before = Pixels(dest);
    k.draw(dest, src, 0, blend);
    return Pixels(dest) != before;
  }
};

TEST_F(TexturedRefusalTest, SourcesBlendImagesDestinationsAndModes) {
  const RasterImgView invalid{};  // given, but not a valid view
  struct Case {
    const char* name;
    const RasterImgView* src;
    const RasterImgView* blend;
    int destKind, destPalette, destAlpha;
    int mode, param;
    bool draws;
  };
  const Case cases[] = {
      {"plain", Source(4, 4), nullptr, 0, 0, 0, 0, 255, true},
      {"source 8191 wide", Source(8191, 1), nullptr, 0, 0, 0, 0, 255, true},
      {"source 8192 wide", Source(8192, 1), nullptr, 0, 0, 0, 0, 255, false},
      {"source 8191 high", Source(1, 8191), nullptr, 0, 0, 0, 0, 255, true},
      {"source 8192 high", Source(1, 8192), nullptr, 0, 0, 0, 0, 255, false},
      {"blend image as large as the source", Source(4, 4), Image(4, 4, 2, 255), 0, 0, 0, 0, 255, true},
      {"larger blend image", Source(4, 4), Image(9, 5, 2, 255), 0, 0, 0, 0, 255, true},
      {"blend image a column short", Source(4, 4), Image(3, 4, 2, 255), 0, 0, 0, 0, 255, false},
      {"blend image a row short", Source(4, 4), Image(4, 3, 2, 255), 0, 0, 0, 0, 255, false},
      {"blend image 8192 wide", Source(4, 4), Image(8192, 4, 2, 255), 0, 0, 0, 0, 255, false},
      {"invalid blend image", Source(4, 4), &invalid, 0, 0, 0, 0, 255, false},
      {"16-bit source, 32-bit destination", Source(4, 4), nullptr, 1, 0, 0, 0, 255, false},
      {"32-bit source, 16-bit destination", Source(4, 4, 1), nullptr, 0, 0, 0, 0, 255, false},
      {"32-bit", Source(4, 4, 1), nullptr, 1, 0, 0, 0, 255, true},
      {"32-bit source 8192 wide", Source(8192, 1, 1), nullptr, 1, 0, 0, 0, 255, false},
      {"32-bit palette destination", Source(4, 4, 1), nullptr, 1, 1, 0, 0, 255, false},
      {"32-bit alpha destination", Source(4, 4, 1), nullptr, 1, 0, 1, 0, 255, false},
      {"32-bit, mode 7", Source(4, 4, 1), nullptr, 1, 0, 0, 7, 255, false},
      {"32-bit, mode 3 at 0", Source(4, 4, 1), nullptr, 1, 0, 0, 3, 0, false},
      {"palette destination", Source(4, 4), nullptr, 0, 1, 0, 0, 255, false},
      {"alpha destination", Source(4, 4), nullptr, 0, 0, 1, 0, 255, false},
      {"mode 5", Source(4, 4), nullptr, 0, 0, 0, 5, 255, false},
      {"mode 9", Source(4, 4), nullptr, 0, 0, 0, 9, 255, false},
      {"mode 12", Source(4, 4), nullptr, 0, 0, 0, 12, 255, false},
      {"mode -1", Source(4, 4), nullptr, 0, 0, 0, -1, 255, false},
      {"mode 1 at 0", Source(4, 4), nullptr, 0, 0, 0, 1, 0, false},
      {"mode 2 at 0", Source(4, 4), nullptr, 0, 0, 0, 2, 0, false},
      {"mode 3 at 0", Source(4, 4), nullptr, 0, 0, 0, 3, 0, false},
      {"mode 4 at 0", Source(4, 4), nullptr, 0, 0, 0, 4, 0, true},
  };
  for (const Case& c : cases) {
    SetBlend(c.mode, c.param);
    for (const TexturedKernel& k : TexturedKernels()) {
      EXPECT_EQ(Draws(k, c.src, c.blend, c.destKind, c.destPalette, c.destAlpha), c.draws) << c.name << ", " << k.name;
    }
  }
}

// Vertex coordinates that the fixed point cannot hold refuse the triangle, flat or
// textured; the extremes of the range and of the span still draw.
TEST_F(TexturedRefusalTest, VertexRange) {
  RasterImgView* src = Source(4, 4);
  struct Case {
    const char* name;
    TriangleVertex v[3];
    bool textured, draws;
  };
  const Case cases[] = {
      // 8191 and its half-pixel bias fit: 8191.5 x 2^18 lies below 2^31.
      {"range ends, x", {{8191, 0, 0, 0}, {0, 0, 0, 0}, {0, 4, 0, 4}}, true, true},
      {"range ends, y", {{0, 0, 0, 0}, {4, 0, 4, 0}, {0, 8191, 0, 4}}, true, true},
      {"range ends, u", {{0, 0, 8191, 0}, {4, 0, 4, 0}, {0, 4, 0, 4}}, true, true},
      {"range ends, x, flat", {{0, 0, 0, 0}, {8191, 0, 0, 0}, {0, 4, 0, 0}}, false, true},
      {"x past the end", {{8192, 0, 0, 0}, {0, 0, 0, 0}, {0, 4, 0, 4}}, true, false},
      {"y past the end, flat", {{0, 0, 0, 0}, {4, 0, 0, 0}, {0, 8192, 0, 0}}, false, false},
      {"y before the start", {{0, -8193, 0, 0}, {4, 0, 4, 0}, {0, 4, 0, 4}}, true, false},
      {"u past the end", {{0, 0, 0, 0}, {4, 0, 8192, 0}, {0, 4, 0, 4}}, true, false},
      {"v before the start", {{0, 0, 0, -8193}, {4, 0, 4, 0}, {0, 4, 0, 4}}, true, false},
      // Spans of more than 8191 wrap the differences of the fixed coordinates.
      {"x span 8191", {{-8000, 0, 0, 0}, {191, 0, 4, 0}, {0, 4, 0, 4}}, true, true},
      {"x span 8192", {{-8001, 0, 0, 0}, {191, 0, 4, 0}, {0, 4, 0, 4}}, true, false},
      {"y span 8192, flat", {{0, -8000, 0, 0}, {4, 192, 0, 0}, {0, 4, 0, 0}}, false, false},
      {"u span 8192", {{0, 0, -4000, 0}, {4, 0, 4192, 0}, {0, 4, 0, 4}}, true, false},
      {"v span 8191", {{0, 0, 0, 0}, {4, 0, 4, 8191}, {0, 4, 0, 4}}, true, true},
      // Unread texture coordinates of a flat triangle do not matter.
      {"flat, u out of range", {{0, 0, 99999, 0}, {4, 0, 0, -99999}, {0, 4, 0, 0}}, false, true},
  };
  for (const Case& c : cases) {
    RasterImgView* dest = Image(8, 8, 0, kBackground);
    DrawRasterImgTriangle(dest, c.textured ? src : nullptr, c.v, 0, nullptr, 0x1234);
    EXPECT_EQ(Pixels(dest) != std::vector<uint32_t>(64, kBackground), c.draws) << c.name;
  }

  // At the end of the range a triangle covers the pixels of its copy one column left,
  // one column further right.
  RasterImgView* atEnd = Image(8192, 8, 0, kBackground);
  RasterImgView* oneLeft = Image(8192, 8, 0, kBackground);
  const TriangleVertex end[3] = {{8191, 0, 0, 0}, {8181, 0, 0, 0}, {8191, 8, 0, 0}};
  const TriangleVertex left[3] = {{8190, 0, 0, 0}, {8180, 0, 0, 0}, {8190, 8, 0, 0}};
  DrawRasterImgTriangle(atEnd, nullptr, end, 0, nullptr, 0x1234);
  DrawRasterImgTriangle(oneLeft, nullptr, left, 0, nullptr, 0x1234);
  const std::vector<uint32_t> a = Pixels(atEnd), b = Pixels(oneLeft);
  int drawn = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 8170; x < 8191; ++x) {
      EXPECT_EQ(a[size_t(y) * 8192 + x + 1], b[size_t(y) * 8192 + x]) << x << "," << y;
      drawn += b[size_t(y) * 8192 + x] != kBackground;
    }
  }
  EXPECT_GT(drawn, 30);
}

// The quad's two triangles meet on the diagonal from corner 1 to corner 2, whose pixels
// both draw (an adding mode adds twice there); the column that maps to u = width is left
// alone. A quad with a corner out of range, or wholly outside the clip, draws nothing.
TEST_F(TexturedRefusalTest, QuadSplitAndRejection) {
  SetBlend(2, 255);
  RasterImgView* src = Image(4, 4, 0, Rgb565(0, 0, 1));
  RasterImgView* dest = Image(6, 5, 0);
  const int32_t square[8] = {0, 0, 4, 0, 0, 4, 4, 4};
  DrawRasterImgQuad(dest, src, square, 0, nullptr);
  const std::vector<std::string> counts = {"11110", "11120", "11210", "12110", "00000"};
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      const uint32_t expected = x < 5 ? static_cast<uint32_t>(counts[y][x] - '0') : 0;
      EXPECT_EQ(Pixel(dest, x, y), expected) << x << "," << y;
    }
  }

  SetBlend(0, 255);
  SetClip(0, 0, 6, 5);
  const int32_t outOfRange[8] = {0, 0, 4, 0, 0, 4, 8192, 4};
  const int32_t rightOfClip[8] = {8, 0, 12, 0, 8, 4, 12, 4};
  const int32_t aboveClip[8] = {0, -8, 4, -8, 0, -4, 4, -4};
  for (const int32_t* corners : {outOfRange, rightOfClip, aboveClip}) {
    RasterImgView* image = Image(6, 5, 0, kBackground);
    DrawRasterImgQuad(image, src, corners, 0, nullptr);
    EXPECT_EQ(Pixels(image), std::vector<uint32_t>(30, kBackground));
  }
}

}  // namespace
