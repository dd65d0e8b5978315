// Triangle kernel: coverage masks of the edge walk, the set-up's gradients and anchor,
// invariance under vertex order, translation and clipping, and the entry refusals.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "media/raster/tests/primitive_test_support.h"
#include "media/raster/triangle_walk.h"

namespace {

using Rows = std::vector<std::string>;

class TriangleTest : public PrimitiveTest {};

struct MaskCase {
  const char* name;
  int width, height;
  TriangleVertex v[3];
  Rows expected;
};

// Masks worked out by hand from the walk: each edge x carries the half-pixel bias,
// advances once per row and gives its column by floor; both end columns are covered and
// the bottom vertex's row is not.
TEST_F(TriangleTest, CoverageMasks) {
  const MaskCase cases[] = {
      {"flat top: rows 0 to 3, the bottom row left out", 8, 5, {{0, 0}, {4, 0}, {0, 4}},
       {"#####...",
        "####....",
        "###.....",
        "##......",
        "........"}},
      {"flat bottom: the apex covers one pixel", 10, 5, {{4, 0}, {8, 4}, {0, 4}},
       {"....#.....",
        "...###....",
        "..#####...",
        ".#######..",
        ".........."}},
      // Left side (3,0)-(0,3) then (0,3)-(5,6); right side (3,0)-(5,6), step 87381.
      {"middle vertex on the left", 7, 7, {{3, 0}, {0, 3}, {5, 6}},
       {"...#...",
        "..##...",
        ".####..",
        "#####..",
        "..###..",
        "...###.",
        "......."}},
      // Right side (0,0)-(4,4), then from one fixed unit right of (4,4) to (7,10) with
      // step 131071: row 7 ends at column 5, where an unbiased edge would reach 6.
      {"middle vertex on the right: the biased second segment", 9, 11, {{0, 0}, {4, 4}, {7, 10}},
       {"#........",
        ".#.......",
        ".##......",
        "..##.....",
        "...##....",
        "...###...",
        "....##...",
        ".....#...",
        "......#..",
        "......#..",
        "........."}},
      // Vertices above and left of the image keep their rows and columns: the same
      // shape as the first case, one pixel up and left.
      {"crossing the top and left edges", 8, 4, {{-1, -1}, {3, -1}, {-1, 3}},
       {"###.....",
        "##......",
        "#.......",
        "........"}},
      {"three collinear points", 6, 6, {{0, 0}, {2, 2}, {5, 5}},
       {"......", "......", "......", "......", "......", "......"}},
      {"three points on one row", 6, 2, {{0, 1}, {2, 1}, {5, 1}}, {"......", "......"}},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int kind = 0; kind <= 1; ++kind) {
      RasterImgView* image = Image(c.width, c.height, kind);
      DrawRasterImgTriangle(image, nullptr, c.v, 0, nullptr, 0x1234);
      EXPECT_EQ(Mask(image), c.expected) << "kind " << kind;
    }
  }
}

// With the middle vertex on the left and the top above the image, the walk reaches the
// middle row exactly once: an additive mode shows any row walked twice.
TEST_F(TriangleTest, TopAboveTheImageWalksEachRowOnce) {
  SetBlend(2, 255);
  RasterImgView* image = Image(8, 8, 1);
  Triangle(image, 3, -3, 0, 2, 6, 7, 0x000001);
  int drawn = 0;
  for (uint32_t p : Pixels(image)) {
    EXPECT_LE(p, 1u);
    drawn += static_cast<int>(p);
  }
  // Rows 0 to 6 of the shape: the part of it below row 0, nothing added on top.
  RasterImgView* shifted = Image(8, 12, 1);
  Triangle(shifted, 3, 1, 0, 6, 6, 11, 0x000001);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) ASSERT_EQ(Pixel(image, x, y), Pixel(shifted, x, y + 4)) << x << "," << y;
  }
  EXPECT_GT(drawn, 10);
}

// Random triangles: every vertex order covers the same pixels, a translated triangle
// covers the translated pixels (also where it crosses the image's top and left edges),
// a clip rectangle cuts the coverage and nothing else, and no pixel is visited twice.
TEST_F(TriangleTest, OrderTranslationAndClipInvariance) {
  SetBlend(2, 255);
  RasterImgView* small = Image(24, 24, 1);
  RasterImgView* large = Image(72, 72, 1);
  uint32_t seed = 12345;
  auto next = [&seed](int low, int high) {
    seed = seed * 1664525u + 1013904223u;
    return low + static_cast<int>((seed >> 8) % static_cast<uint32_t>(high - low + 1));
  };
  constexpr int kOffset = 24;
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  int failures = 0;
  for (int t = 0; t < 150 && failures == 0; ++t) {
    TriangleVertex v[3];
    for (TriangleVertex& p : v) p = {next(-16, 40), next(-16, 40), 0, 0};
    if (t % 5 == 0) v[1].y = v[0].y;  // a flat top or bottom now and then
    // Reference: the triangle moved into the large image, where it lies wholly inside.
    ClearRasterImgRect(large, nullptr, 0);
    SetClip(0, 0, 72, 72);
    TriangleVertex moved[3];
    for (int i = 0; i < 3; ++i) moved[i] = {v[i].x + kOffset, v[i].y + kOffset, 0, 0};
    DrawRasterImgTriangle(large, nullptr, moved, 0, nullptr, 1);
    for (uint32_t p : Pixels(large)) failures += p > 1 ? 1 : 0;

    const QzRect clip{next(0, 12), next(0, 12), next(12, 24), next(12, 24)};
    for (const auto& order : orders) {
      const TriangleVertex ordered[3] = {v[order[0]], v[order[1]], v[order[2]]};
      for (int clipped = 0; clipped <= 1; ++clipped) {
        ClearRasterImgRect(small, nullptr, 0);
        SetClip(clipped ? clip.left : 0, clipped ? clip.top : 0, clipped ? clip.right : 24, clipped ? clip.bottom : 24);
        DrawRasterImgTriangle(small, nullptr, ordered, 0, nullptr, 1);
        for (int y = 0; y < 24; ++y) {
          for (int x = 0; x < 24; ++x) {
            const bool inClip = !clipped || (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom);
            const uint32_t expected = inClip ? Pixel(large, x + kOffset, y + kOffset) : 0;
            if (Pixel(small, x, y) != expected) ++failures;
          }
        }
      }
    }
    EXPECT_EQ(failures, 0) << "triangle " << t << ": (" << v[0].x << "," << v[0].y << ") (" << v[1].x << ","
                           << v[1].y << ") (" << v[2].x << "," << v[2].y << ")";
  }
}

TEST_F(TriangleTest, RefusedDestinationsAndSources) {
  for (int kind = 0; kind <= 1; ++kind) {
    SCOPED_TRACE(kind);
    RasterImgView* palette = Image(4, 4, kind, 0, 1, 0);
    RasterImgView* alpha = Image(4, 4, kind, 0, 0, 1);
    RasterImgView* plain = Image(4, 4, kind);
    RasterImgView* otherKind = Image(4, 4, 1 - kind);
    const TriangleVertex v[3] = {{0, 0, 0, 0}, {4, 0, 4, 0}, {0, 4, 0, 4}};
    DrawRasterImgTriangle(palette, nullptr, v, 0, nullptr, 0xFFFF);
    DrawRasterImgTriangle(alpha, nullptr, v, 0, nullptr, 0xFFFF);
    DrawRasterImgTriangle(plain, otherKind, v, 0, nullptr, 0xFFFF);
    DrawRasterImgTriangle(nullptr, nullptr, v, 0, nullptr, 0xFFFF);
    DrawRasterImgTriangle(plain, nullptr, nullptr, 0, nullptr, 0xFFFF);
    for (const RasterImgView* image : {palette, alpha, plain}) {
      EXPECT_EQ(Pixels(image), std::vector<uint32_t>(16, 0));
    }
  }
}

// An empty clip, or one wholly outside the image, draws nothing; a clip larger than a
// view of a bigger image stops at the view.
TEST_F(TriangleTest, ClipIsCutToTheDestination) {
  RasterImgView* whole = Image(12, 12, 0);
  RasterImgView view{};
  DeriveRasterImgView(&view, whole, 4, 4, 4, 4);
  SetClip(-100, -100, 100, 100);
  Triangle(&view, -20, -20, 40, -20, -20, 40, 0xFFFF);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      const bool inView = x >= 4 && x < 8 && y >= 4 && y < 8;
      ASSERT_EQ(Pixel(whole, x, y), inView ? 0xFFFFu : 0u) << x << "," << y;
    }
  }
  ReleaseRasterImgView(&view);

  RasterImgView* image = Image(8, 8, 1);
  for (const QzRect clip : {QzRect{3, 3, 3, 8}, QzRect{20, 0, 30, 8}, QzRect{0, -9, 8, -1}}) {
    g_drawState.ClipRect = clip;
    Triangle(image, 0, 0, 8, 0, 0, 8, 0xFFFFFF);
  }
  EXPECT_EQ(Pixels(image), std::vector<uint32_t>(64, 0));
}

// The set-up's texture gradients and anchor: the anchor is the lowest-numbered vertex
// of smallest x, its column taken by floor.
TEST_F(TriangleTest, GradientsAndAnchor) {
  struct Case {
    const char* name;
    TriangleVertex v[3];
    int32_t anchorX, anchorY, anchorU, anchorV, dudx, dudy, dvdx, dvdy;
  };
  const Case cases[] = {
      {"identity mapping", {{0, 0, 0, 0}, {4, 0, 4, 0}, {0, 4, 0, 4}}, 0, 0, 0, 0, kFixedOne, 0, 0, kFixedOne},
      // Vertices 0 and 2 share the smallest x: vertex 0 anchors.
      {"tie at the smallest x, first", {{0, 4, 0, 8}, {4, 0, 8, 0}, {0, 0, 0, 0}}, 0, 4, 0, 8 * kFixedOne,
       2 * kFixedOne, 0, 0, 2 * kFixedOne},
      {"tie at the smallest x, swapped", {{0, 0, 0, 0}, {4, 0, 8, 0}, {0, 4, 0, 8}}, 0, 0, 0, 0, 2 * kFixedOne, 0, 0,
       2 * kFixedOne},
      // A texel per two pixels across, rows mapped to u: the transposed mapping.
      {"transposed, half scale", {{-1, 2, 0, 0}, {7, 2, 0, 4}, {-1, 6, 4, 0}}, -1, 2, 0, 0, 0, kFixedOne,
       kFixedOne / 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TriangleSetup setup;
    ASSERT_TRUE(SetUpTriangle(c.v, &setup));
    const TextureGradients& g = setup.gradients;
    EXPECT_EQ(g.anchorX, c.anchorX);
    EXPECT_EQ(g.anchorY, c.anchorY);
    EXPECT_EQ(g.anchorU, c.anchorU);
    EXPECT_EQ(g.anchorV, c.anchorV);
    EXPECT_EQ(g.dudx, c.dudx);
    EXPECT_EQ(g.dudy, c.dudy);
    EXPECT_EQ(g.dvdx, c.dvdx);
    EXPECT_EQ(g.dvdy, c.dvdy);
    // The mapping reproduces each vertex's own texel.
    for (const TriangleVertex& p : c.v) {
      int32_t u, v;
      TextureCoordsAt(g, p.x, p.y, &u, &v);
      EXPECT_EQ(u, p.u * kFixedOne);
      EXPECT_EQ(v, p.v * kFixedOne);
    }
  }
  TriangleSetup setup;
  const TriangleVertex collinear[3] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {3, 3, 0, 0}};
  EXPECT_FALSE(SetUpTriangle(collinear, &setup));
}

}  // namespace
