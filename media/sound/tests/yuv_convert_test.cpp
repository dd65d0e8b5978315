// Colour conversion of movie pictures and the YUV surface packers.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "media/sound/sound_system.h"
#include "media/sound/tests/support/theora_fixtures.h"
#include "media/sound/yuv_convert.h"
#include "media/sound/yuv_surface.h"

namespace {

using theoratest::ExpectedBgra;
using theoratest::Picture;
using theoratest::Region;
using theoratest::TableRule;

std::vector<uint32_t> Convert420(const YuvPlanes& planes, const Region& region, int pitchPixels, int rows,
                                 uint32_t fill) {
  std::vector<uint32_t> out(size_t(pitchPixels) * rows, fill);
  ConvertYuv420ToBgra(planes, region.left, region.top, reinterpret_cast<uint8_t*>(out.data()), pitchPixels * 4,
                      region.width, region.height);
  return out;
}

// Every (y, u, v) triple through the tables: for each u, a picture whose 2 x 2 blocks run
// through every v across and through the 256 luma values down, four to a block.
TEST(YuvTablesTest, EveryTripleConvertsByTheFixedPointRule) {
  InitYuvTables();
  constexpr int kWidth = 512, kHeight = 128;
  std::vector<uint8_t> y(kWidth * kHeight), u(kWidth / 2 * kHeight / 2), v(u.size());
  for (int row = 0; row < kHeight; ++row) {
    for (int column = 0; column < kWidth; ++column) {
      y[row * kWidth + column] = uint8_t((row / 2) * 4 + (row % 2) * 2 + column % 2);
    }
  }
  for (int row = 0; row < kHeight / 2; ++row) {
    for (int column = 0; column < kWidth / 2; ++column) v[row * kWidth / 2 + column] = uint8_t(column);
  }
  int wrong = 0;
  for (int cu = 0; cu < 256; ++cu) {
    std::fill(u.begin(), u.end(), uint8_t(cu));
    const YuvPlanes planes{y.data(), u.data(), v.data(), kWidth, kHeight, kWidth, kWidth / 2, kHeight / 2, kWidth / 2};
    const std::vector<uint32_t> out = Convert420(planes, {0, 0, kWidth, kHeight}, kWidth, kHeight, 0);
    for (int i = 0; i < kWidth * kHeight; ++i) {
      const int cy = y[i], cv = v[(i / kWidth / 2) * (kWidth / 2) + (i % kWidth) / 2];
      if (out[i] != TableRule(cy, cu, cv) && ++wrong <= 5) {
        ADD_FAILURE() << "y " << cy << " u " << cu << " v " << cv << ": " << std::hex << out[i] << " for "
                      << TableRule(cy, cu, cv);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  // The rule itself at its corners, worked by hand: saturation both ways, and green's
  // bias of 1024.
  EXPECT_EQ(TableRule(255, 128, 128), 0xFFFFFFFFu);
  EXPECT_EQ(TableRule(0, 128, 128), 0xFF000000u);
  EXPECT_EQ(TableRule(0, 0, 0), 0xFF008700u);      // green 2220832 / 16384 = 135.6
  EXPECT_EQ(TableRule(255, 255, 255), 0xFFFF7DFFu);  // green 2053552 / 16384 = 125.3
}

// Odd sizes convert their last row and column alone, and rectangles at odd coordinates
// their first: each pixel takes the chroma sample that covers it. Nothing outside the
// asked rectangle is written.
TEST(YuvTablesTest, OddRectanglesTakeTheirOwnChromaAndStayInsideThemselves) {
  InitYuvTables();
  std::mt19937 random(7);
  Picture p;
  p.yWidth = 8, p.yHeight = 6, p.uvWidth = 4, p.uvHeight = 3;
  for (int i = 0; i < 48; ++i) p.y.push_back(uint8_t(random()));
  for (int i = 0; i < 12; ++i) p.u.push_back(uint8_t(random())), p.v.push_back(uint8_t(random()));
  const Region regions[] = {{0, 0, 5, 3}, {0, 0, 8, 6}, {0, 0, 1, 1}, {0, 0, 7, 5}, {1, 0, 7, 6},
                            {0, 1, 8, 5}, {1, 1, 6, 4}, {3, 1, 4, 5}, {1, 3, 7, 3}, {7, 5, 1, 1}};
  for (const Region& r : regions) {
    const std::vector<uint32_t> expected = ExpectedBgra(p, r);
    const std::vector<uint32_t> out = Convert420(p.Planes(), r, 9, 6, 0x12345678u);
    for (int row = 0; row < 6; ++row) {
      for (int column = 0; column < 9; ++column) {
        const bool inside = row < r.height && column < r.width;
        EXPECT_EQ(out[row * 9 + column], inside ? expected[row * r.width + column] : 0x12345678u)
            << r.width << "x" << r.height << " from " << r.left << "," << r.top << " at " << column << "," << row;
      }
    }
  }
}

// Shapes other than 4:2:0 go pixel by pixel, each pixel taking the chroma sample that
// covers it, from the picture's corner or from inside it, and the whole picture may take
// that path.
TEST(YuvPerPixelTest, EachShapeTakesTheChromaThatCoversThePixel) {
  struct Shape {
    const char* name;
    int yWidth, yHeight, uvWidth, uvHeight;
  };
  const Shape shapes[] = {
      {"4:2:2", 8, 4, 4, 4},
      {"4:4:4", 6, 4, 6, 4},
      {"4:1:1", 8, 2, 2, 2},
      {"4:2:0 by the formula", 4, 4, 2, 2},
  };
  std::mt19937 random(11);
  for (const Shape& shape : shapes) {
    Picture p;
    p.yWidth = shape.yWidth, p.yHeight = shape.yHeight, p.uvWidth = shape.uvWidth, p.uvHeight = shape.uvHeight;
    for (int i = 0; i < p.yWidth * p.yHeight; ++i) p.y.push_back(uint8_t(random()));
    for (int i = 0; i < p.uvWidth * p.uvHeight; ++i) p.u.push_back(uint8_t(random())), p.v.push_back(uint8_t(random()));
    for (const Region& r : {Region{0, 0, p.yWidth, p.yHeight}, Region{1, 1, p.yWidth - 1, p.yHeight - 1}}) {
      std::vector<uint32_t> out(size_t(r.width) * r.height);
      ConvertYuvToBgraPerPixel(p.Planes(), r.left, r.top, reinterpret_cast<uint8_t*>(out.data()), r.width * 4,
                               r.width, r.height);
      std::vector<uint32_t> expected;
      for (int row = r.top; row < r.top + r.height; ++row) {
        for (int column = r.left; column < r.left + r.width; ++column) {
          const int at = row * p.uvHeight / p.yHeight * p.uvWidth + column * p.uvWidth / p.yWidth;
          expected.push_back(theoratest::FormulaRule(p.y[row * p.yWidth + column], p.u[at], p.v[at]));
        }
      }
      EXPECT_EQ(out, expected) << shape.name << " from " << r.left << "," << r.top;
    }
  }
  // A few values of the formula itself: truncation toward zero, then the clamp.
  EXPECT_EQ(theoratest::FormulaRule(16, 128, 128), 0xFF000000u);
  EXPECT_EQ(theoratest::FormulaRule(235, 128, 128), 0xFFFEFEFEu);  // 219 x 1.164 = 254.9
  EXPECT_EQ(theoratest::FormulaRule(100, 200, 60), 0xFF007CF3u);  // red -10.7 clamps to 0
}

// A 4 x 4 picture whose samples are all different, packed into each format with rows
// padded past their pixels, whole and from odd coordinates.
TEST(YuvPackTest, FormatsLayOutTheSamplesInTheirOrder) {
  const std::vector<uint8_t> y = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const std::vector<uint8_t> u = {21, 22, 23, 24}, v = {31, 32, 33, 34};
  const YuvPlanes planes{y.data(), u.data(), v.data(), 4, 4, 4, 2, 2, 2};
  struct Case {
    const char* name;
    void (*pack)(const YuvPlanes&, int, int, uint8_t*, int32_t, int, int);
    int pitch;
    std::vector<std::vector<uint8_t>> rows;  // each row's leading bytes, at pitch steps (YV12: see below)
  };
  const Case cases[] = {
      {"YUY2", &PackYuy2, 12,
       {{1, 21, 2, 31, 3, 22, 4, 32}, {5, 21, 6, 31, 7, 22, 8, 32}, {9, 23, 10, 33, 11, 24, 12, 34},
        {13, 23, 14, 33, 15, 24, 16, 34}}},
      {"UYVY", &PackUyvy, 12,
       {{21, 1, 31, 2, 22, 3, 32, 4}, {21, 5, 31, 6, 22, 7, 32, 8}, {23, 9, 33, 10, 24, 11, 34, 12},
        {23, 13, 33, 14, 24, 15, 34, 16}}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> surface(size_t(c.pitch) * 4, 0xEE);
    c.pack(planes, 0, 0, surface.data(), c.pitch, 4, 4);
    for (size_t row = 0; row < c.rows.size(); ++row) {
      const std::vector<uint8_t> got(surface.begin() + row * c.pitch, surface.begin() + row * c.pitch + 8);
      EXPECT_EQ(got, c.rows[row]) << c.name << " row " << row;
      EXPECT_EQ(surface[row * c.pitch + 8], 0xEE) << c.name << " padding of row " << row;
    }
  }
  // YV12 at pitch 10: four Y rows, then two V rows and two U rows at pitch 5.
  std::vector<uint8_t> surface(60, 0xEE);
  PackYv12(planes, 0, 0, surface.data(), 10, 4, 4);
  const std::vector<uint8_t> expected = {
      1,    2,    3,    4,    0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,  // Y
      5,    6,    7,    8,    0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,  //
      9,    10,   11,   12,   0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,  //
      13,   14,   15,   16,   0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,  //
      31,   32,   0xEE, 0xEE, 0xEE, 33,   34,   0xEE, 0xEE, 0xEE,  // V
      21,   22,   0xEE, 0xEE, 0xEE, 23,   24,   0xEE, 0xEE, 0xEE,  // U
  };
  EXPECT_EQ(surface, expected);

  // The 2 x 2 pixels from (1, 1): each pair takes the chroma under its first pixel, the
  // packed forms that of its own row, YV12 that of the block's first row.
  std::vector<uint8_t> packed(8, 0xEE);
  PackYuy2(planes, 1, 1, packed.data(), 4, 2, 2);
  EXPECT_EQ(packed, (std::vector<uint8_t>{6, 21, 7, 31, 10, 23, 11, 33}));
  PackUyvy(planes, 1, 1, packed.data(), 4, 2, 2);
  EXPECT_EQ(packed, (std::vector<uint8_t>{21, 6, 31, 7, 23, 10, 33, 11}));
  std::vector<uint8_t> planar(12, 0xEE);
  PackYv12(planes, 1, 1, planar.data(), 4, 2, 2);
  EXPECT_EQ(planar, (std::vector<uint8_t>{6, 7, 0xEE, 0xEE, 10, 11, 0xEE, 0xEE, 31, 0xEE, 21, 0xEE}));
}

}  // namespace
