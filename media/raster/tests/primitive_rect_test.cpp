// Rectangle fill: the area it covers, its clipping (to the draw state or to the view)
// and its refusals. The per-mode pixel results are in primitive_blend_test.cpp.

#include <cstdint>
#include <string>
#include <vector>

#include "media/raster/tests/primitive_test_support.h"

namespace {

using Rows = std::vector<std::string>;

class RectFillTest : public PrimitiveTest {};

TEST_F(RectFillTest, CoveredArea) {
  struct Case {
    const char* name;
    bool null;
    QzRect rect;
    QzRect clip;
    Rows expected;
  };
  const QzRect all{0, 0, 100, 100};
  const Case cases[] = {
      {"ordered", false, {1, 1, 4, 3}, all, {"......", ".###..", ".###..", "......"}},
      {"given backwards: ordered first", false, {4, 3, 1, 1}, all, {"......", ".###..", ".###..", "......"}},
      {"one pixel", false, {0, 0, 1, 1}, all, {"#.....", "......", "......", "......"}},
      {"no width", false, {5, 5, 5, 9}, all, {"......", "......", "......", "......"}},
      {"null: the whole view", true, {}, all, {"######", "######", "######", "######"}},
      {"null within the clip", true, {}, {2, 1, 5, 3}, {"......", "..###.", "..###.", "......"}},
      {"beyond the image", false, {-5, -5, 50, 2}, all, {"######", "######", "......", "......"}},
      {"wholly outside the clip", false, {0, 0, 2, 2}, {3, 0, 6, 4}, {"......", "......", "......", "......"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int kind = 0; kind <= 1; ++kind) {
      RasterImgView* image = Image(6, 4, kind);
      g_drawState.ClipRect = c.clip;
      FillRasterImgRect(image, c.null ? nullptr : &c.rect, 0x7BEF);
      EXPECT_EQ(Mask(image), c.expected) << "kind " << kind;
    }
  }
}

// A 16-bit row of odd width, at an odd start column, has every pixel filled and none
// beside it.
TEST_F(RectFillTest, OddWidthSixteenBitRows) {
  for (int left = 0; left <= 1; ++left) {
    for (int width = 1; width <= 7; ++width) {
      RasterImgView* image = Image(9, 2, 0);
      const QzRect r{left, 0, left + width, 1};
      FillRasterImgRect(image, &r, 0xF81F);
      std::string row;
      for (int x = 0; x < 9; ++x) row += Pixel(image, x, 0) == 0xF81F ? '#' : '.';
      EXPECT_EQ(row, std::string(left, '.') + std::string(width, '#') + std::string(9 - left - width, '.'));
      EXPECT_EQ(Mask(image)[1], ".........");
    }
  }
}

// The draw state's clip is cut to the view: a view inside a larger image is filled up
// to its own edges only. The view form ignores the draw state's clip altogether.
TEST_F(RectFillTest, ClipToTheDestinationAndTheViewForm) {
  RasterImgView* whole = Image(8, 8, 1);
  RasterImgView view{};
  DeriveRasterImgView(&view, whole, 2, 3, 4, 2);
  SetClip(-50, -50, 50, 50);
  FillRasterImgRect(&view, nullptr, 0xFFFFFF);
  EXPECT_EQ(Mask(whole), (Rows{"........", "........", "........", "..####..", "..####..", "........", "........",
                               "........"}));

  ClearRasterImgRect(whole, nullptr, 0);
  SetClip(0, 0, 0, 0);  // an empty draw clip stops the ordinary fill...
  FillRasterImgRect(&view, nullptr, 0xFFFFFF);
  EXPECT_EQ(Pixels(whole), std::vector<uint32_t>(64, 0));
  const QzRect r{-3, 1, 30, 30};  // ...but not the view form, cut to the view alone
  FillRasterImgRectInView(&view, &r, 0xFFFFFF);
  EXPECT_EQ(Mask(whole), (Rows{"........", "........", "........", "........", "..####..", "........", "........",
                               "........"}));
  FillRasterImgRectInView(&view, nullptr, 0x123456);
  EXPECT_EQ(Pixel(whole, 2, 3), 0x123456u);
  EXPECT_EQ(Pixel(whole, 5, 4), 0x123456u);
  EXPECT_EQ(Pixel(whole, 6, 4), 0u);
  ReleaseRasterImgView(&view);
}

TEST_F(RectFillTest, RefusedDestinations) {
  for (int kind = 0; kind <= 1; ++kind) {
    RasterImgView* palette = Image(4, 4, kind, 0, 1, 0);
    RasterImgView* alpha = Image(4, 4, kind, 0, 0, 1);
    RasterImgView* channel = Image(4, 4, 2 + kind);
    for (RasterImgView* image : {palette, alpha, channel}) {
      FillRasterImgRect(image, nullptr, 0xFFFFFFFF);
      FillRasterImgRectInView(image, nullptr, 0xFFFFFFFF);
      EXPECT_EQ(Pixels(image), std::vector<uint32_t>(16, 0));
    }
  }
  FillRasterImgRect(nullptr, nullptr, 0);
  RasterImgView released{};
  FillRasterImgRect(&released, nullptr, 0);
}

}  // namespace
