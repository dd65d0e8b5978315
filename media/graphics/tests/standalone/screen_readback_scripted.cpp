/*
 * Tests the back-buffer lock and the copy of a target rectangle into a graph, on the library draw
 * fixture with a 640 x 480, 16-bit back screen. Both calls return -1 for any rectangle that is
 * empty, reversed or outside the current target, whether the target is the screen or a graph.
 */
#include "media/graphics/screen_readback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/graphics/tests/draw_test_support.h"
#include "media/graphics/tests/graph_test_support.h"
#include "media/raster/soft_draw.h"

namespace {

using drawtest::LibraryDrawTest;

TEST_F(LibraryDrawTest, BadRectanglesAreRefusedWithNoLockLeft) {
  // These are a zero-width rect, a zero-height rect, a reversed rect, a negative left, a negative
  // top, a right edge of 641 and a bottom edge of 481.
  const QzRect bad[] = {{10, 10, 10, 20}, {10, 10, 20, 10}, {20, 10, 10, 20}, {-1, 0, 10, 10},
                        {0, -1, 10, 10},  {630, 0, 641, 10}, {0, 470, 10, 481}};
  BaseImage image{};
  for (const QzRect& r : bad) EXPECT_EQ(LockBackBuffer(&r, &image), -1) << r.left << "," << r.top;
  EXPECT_EQ(LockBackBuffer(nullptr, &image), -1);
  EXPECT_EQ(UnlockBackBuffer(), 0);  // nothing was locked
  const QzRect whole{0, 0, 640, 480};
  EXPECT_EQ(LockBackBuffer(&whole, &image), 0);
  EXPECT_EQ(LockBackBuffer(&whole, &image), -1);  // one lock at a time
  EXPECT_EQ(UnlockBackBuffer(), 0);
  EXPECT_EQ(UnlockBackBuffer(), 0);
}

TEST_F(LibraryDrawTest, TheLockShowsTheRectangleOfTheTargetInItsOwnFormat) {
  DrawFilledBox(100, 50, 101, 51, ComposeColorValue(255, 0, 0));
  BaseImage image{};
  const QzRect r{100, 50, 140, 60};
  ASSERT_EQ(LockBackBuffer(&r, &image), 0);
  EXPECT_EQ(image.Width, 40);
  EXPECT_EQ(image.Height, 10);
  EXPECT_EQ(image.MipCount, 0u);
  EXPECT_EQ(image.Format.BitsPerPixel, 16);
  EXPECT_EQ(image.Format.RedMask, 0xF800u);
  EXPECT_EQ(image.Pitch, g_screenRasterImg.Block->Pitch);
  // The offset is 50 rows of Pitch plus 100 pixels at 2 bytes each, which is 200 bytes.
  EXPECT_EQ(image.Pixels, g_screenRasterImg.Pixels + g_screenRasterImg.Block->Pitch * 50 + 200);
  uint16_t v = 0;
  std::memcpy(&v, image.Pixels, 2);
  EXPECT_EQ(v, Raw(0xFF0000));
  std::memcpy(&v, image.Pixels + 2, 2);
  // The pixel right of the one-pixel box is still 0.
  EXPECT_EQ(v, 0u);
  UnlockBackBuffer();

  // A sub-graph as the target: its pixel (0, 0) is the pixel (2, 3) of its picture.
  const int whole = MakePatternGraph(8, 8);
  // This is a 4 x 4 view starting at (2, 3) of the 8 x 8 pattern.
  const int sub = MakeSubGraph(2, 3, 4, 4, whole);
  ASSERT_EQ(SetDrawTarget(sub), 0);
  const QzRect corner{0, 0, 4, 4};
  ASSERT_EQ(LockBackBuffer(&corner, &image), 0);
  std::memcpy(&v, image.Pixels, 2);
  EXPECT_EQ(v, Raw(PatternRgb(2, 3)));
  UnlockBackBuffer();
  const QzRect outside{0, 0, 5, 4};
  EXPECT_EQ(LockBackBuffer(&outside, &image), -1);  // the sub-graph's own size counts
}

TEST_F(LibraryDrawTest, ARectangleOfTheTargetIsCopiedIntoAGraphOfItsSize) {
  const int source = MakePatternGraph(16, 8);
  DrawGraphAt(300, 200, source, 0);
  const int copy = MakeBlankGraph(10, 5);
  // The source was drawn at (300, 200), so copy pixel (x, y) is pattern pixel (x + 3, y + 2).
  ASSERT_EQ(CopyScreenRectToGraph(303, 202, 313, 207, copy), 0);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(graphtest::GraphPixel(copy, x, y), Raw(PatternRgb(x + 3, y + 2)));

  const int tall = MakeBlankGraph(100, 60);
  EXPECT_EQ(CopyScreenRectToGraph(0, 0, 100, 50, tall), -1);  // 100 x 50 into 100 x 60
  // Right edge 700 lies past the 640-wide screen.
  EXPECT_EQ(CopyScreenRectToGraph(600, 0, 700, 60, tall), -1);
  // The graph handle does not exist.
  EXPECT_EQ(CopyScreenRectToGraph(0, 0, 10, 5, copy + 100), -1);

  // From a graph target.
  ASSERT_EQ(SetDrawTarget(source), 0);
  // A 10 x 5 rectangle of the 16 x 8 source, so copy pixel (9, 4) is source pixel (15, 7).
  ASSERT_EQ(CopyScreenRectToGraph(6, 3, 16, 8, copy), 0);
  EXPECT_EQ(graphtest::GraphPixel(copy, 9, 4), Raw(PatternRgb(15, 7)));
  // Right edge 20 lies past the 16-wide target graph.
  EXPECT_EQ(CopyScreenRectToGraph(10, 0, 20, 5, copy), -1);  // past the target graph
}

}  // namespace
