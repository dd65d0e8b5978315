// Line kernels: the pixels a line covers, its clipping, the line list and the refused
// destinations. The per-mode pixel results are in primitive_blend_test.cpp.

#include <cstdint>
#include <string>
#include <vector>

#include "media/raster/tests/primitive_test_support.h"

namespace {

using Rows = std::vector<std::string>;

class LineTest : public PrimitiveTest {};

TEST_F(LineTest, CoveredPixels) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    QzRect clip;
    Rows expected;
  };
  const QzRect all{0, 0, 100, 100};
  const Case cases[] = {
      {"horizontal: the second end point left out", 0, 0, 4, 0, all, {"####....", "........", "........", "........"}},
      {"a point to itself", 2, 2, 2, 2, all, {"........", "........", "........", "........"}},
      {"shallow: the minor step after the last pixel", 0, 0, 4, 1, all,
       {"####....", "........", "........", "........"}},
      {"diagonal: x-major", 0, 0, 3, 3, all, {"#.......", ".#......", "..#.....", "........"}},
      {"steep, backwards", 1, 3, 0, 0, all, {"........", ".#......", ".#......", ".#......"}},
      {"vertical upwards", 7, 3, 7, 0, all, {"........", ".......#", ".......#", ".......#"}},
      {"from left of the clip: starts at clip left", -10, 1, 10, 1, {2, 0, 100, 100},
       {"........", "..######", "........", "........"}},
      {"leaving on the right: ends at clip right - 1", 1, 2, 20, 2, {0, 0, 5, 100},
       {"........", "........", ".####...", "........"}},
      {"leaving on the left: ends at clip left", 6, 0, -20, 0, {3, 0, 100, 100},
       {"...####.", "........", "........", "........"}},
      {"leaving at the bottom", 3, 1, 3, 40, all, {"........", "...#....", "...#....", "...#...."}},
      // Both end points outside, the line x + y = 3 through the clip.
      {"crossing the clip diagonally", -2, 5, 5, -2, {1, 0, 4, 3}, {"...#....", "..#.....", ".#......", "........"}},
      {"wholly above the image", 0, -3, 8, -1, all, {"........", "........", "........", "........"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int kind = 0; kind <= 1; ++kind) {
      RasterImgView* image = Image(8, 4, kind);
      g_drawState.ClipRect = c.clip;
      DrawRasterImgLine(image, c.x1, c.y1, c.x2, c.y2, 0xFFFF);
      EXPECT_EQ(Mask(image), c.expected) << "kind " << kind;
    }
  }
}

// A line whose bounding box meets the clip but which passes by one of its corners draws
// nothing, not a pixel on the clip's border; a line just inside draws its path.
TEST_F(LineTest, PassingByACornerDrawsNothing) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // Clip (4,4)-(12,12); the lines lie beyond each corner.
  const Case outside[] = {{0, 6, 6, 0},   {6, 0, 0, 6},   {10, 0, 16, 6}, {16, 6, 10, 0},
                          {0, 10, 6, 16}, {6, 16, 0, 10}, {10, 16, 16, 10}, {16, 10, 10, 16},
                          {-20, 7, 7, -20}, {0, 3, 20, 4}};
  for (const Case& c : outside) {
    RasterImgView* image = Image(16, 16, 1);
    SetClip(4, 4, 12, 12);
    DrawRasterImgLine(image, c.x1, c.y1, c.x2, c.y2, 0xFFFFFF);
    EXPECT_EQ(Pixels(image), std::vector<uint32_t>(256, 0)) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  // (0,12)-(12,0) enters at (4,8) and leaves after (8,4).
  RasterImgView* image = Image(16, 16, 1);
  SetClip(4, 4, 12, 12);
  DrawRasterImgLine(image, 0, 12, 12, 0, 0xFFFFFF);
  std::vector<uint32_t> expected(256, 0);
  for (int i = 0; i <= 4; ++i) expected[(8 - i) * 16 + 4 + i] = 0xFFFFFF;
  EXPECT_EQ(Pixels(image), expected);
}

// An outline of lines that each start where the previous one ended covers every
// corner once: an additive mode shows no pixel twice.
TEST_F(LineTest, ClosedOutlineCoversEachCornerOnce) {
  SetBlend(2, 255);
  RasterImgView* image = Image(8, 7, 1);
  const LineRecord box[4] = {{1, 1, 6, 1, 1, 0}, {6, 1, 6, 5, 1, 0}, {6, 5, 1, 5, 1, 0}, {1, 5, 1, 1, 1, 0}};
  DrawRasterImgLineList(image, box, 4);
  EXPECT_EQ(Mask(image), (Rows{"........", ".######.", ".#....#.", ".#....#.", ".#....#.", ".######.", "........"}));
  for (uint32_t p : Pixels(image)) EXPECT_LE(p, 1u);
}

// The list draws in array order; a count of 0 or less draws nothing; the records'
// sixth word is not the parameter the lines use.
TEST_F(LineTest, LineList) {
  RasterImgView* image = Image(6, 2, 1);
  const LineRecord records[2] = {{0, 0, 4, 0, 0x000010, 255}, {2, 0, 6, 0, 0x000030, 0}};
  DrawRasterImgLineList(image, records, 0);
  DrawRasterImgLineList(image, records, -3);
  DrawRasterImgLineList(image, nullptr, 2);
  EXPECT_EQ(Pixels(image), std::vector<uint32_t>(12, 0));

  DrawRasterImgLineList(image, records, 2);
  EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{0x10, 0x10, 0x30, 0x30, 0x30, 0x30, 0, 0, 0, 0, 0, 0}));

  ClearRasterImgRect(image, nullptr, 0);
  SetBlend(1, 128);
  DrawRasterImgLineList(image, records, 1);
  EXPECT_EQ(Pixel(image, 0, 0), 0x08u);  // (0x10 * 128) >> 8, not the record's 255
}

// Palette and alpha destinations (whose pixels are not the colour's size) and the
// single-channel kinds are refused: nothing is written, inside or beside the image.
TEST_F(LineTest, RefusedDestinations) {
  for (int kind = 0; kind <= 1; ++kind) {
    RasterImgView* palette = Image(4, 4, kind, 0, 1, 0);
    RasterImgView* alpha = Image(4, 4, kind, 0, 0, 1);
    RasterImgView* channel = Image(4, 4, 2 + kind);
    for (RasterImgView* image : {palette, alpha, channel}) {
      DrawRasterImgLine(image, 0, 0, 4, 4, 0xFFFFFFFF);
      DrawRasterImgLine(image, 3, 0, 3, 4, 0xFFFFFFFF);
      EXPECT_EQ(Pixels(image), std::vector<uint32_t>(16, 0));
    }
  }
  DrawRasterImgLine(nullptr, 0, 0, 4, 4, 0);
}

// Coordinates far outside the image, where the clipped coordinates leave the integer
// range, draw within the clip or not at all.
TEST_F(LineTest, HugeCoordinatesStayInsideTheClip) {
  RasterImgView* whole = Image(12, 12, 0);
  RasterImgView view{};
  DeriveRasterImgView(&view, whole, 4, 4, 4, 4);
  const int big = 2000000000;
  const int lines[][4] = {{-big, -big, big, big}, {-big, 5, big, 6}, {2, -big, 3, big}, {big, -big, -big, big},
                          {-big, big, 1, 1},      {1, 1, big, -big}};
  for (const auto& l : lines) DrawRasterImgLine(&view, l[0], l[1], l[2], l[3], 0xFFFF);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      if (x < 4 || x >= 8 || y < 4 || y >= 8) {
        ASSERT_EQ(Pixel(whole, x, y), 0u) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(Pixel(whole, 4, 4), 0xFFFFu);  // the first diagonal passes the view's corner
  ReleaseRasterImgView(&view);
}

}  // namespace
