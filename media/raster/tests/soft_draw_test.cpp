// The software draw entry points: the screen images that graphics start makes, and the
// graphics draw calls turned into kernel calls on the draw target.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "media/core/memory.h"
#include "media/raster/image_kernels.h"
#include "media/raster/soft_draw.h"
#include "media/raster/tests/primitive_test_support.h"
#include "testing/log_capture.h"

namespace {

class SoftDrawTest : public PrimitiveTest {
 protected:
  void TearDown() override {
    ReleasePrimaryRasterImages();
    for (GraphRecord& g : graphs_) ReleaseRasterImgView(&g.RasterView);
    PrimitiveTest::TearDown();
  }

  // A draw target of the kind filled with background, made current.
  RasterImgView* Target(int width, int height, int kind, uint32_t background = 0) {
    RasterImgView* target = Image(width, height, kind, background);
    g_drawState.SoftDrawTargetImage = target;
    return target;
  }

  // A graph whose view shows the whole of image.
  const GraphRecord* Graph(const RasterImgView* image) {
    GraphRecord& g = graphs_.emplace_back();
    g.Width = image->Width;
    g.Height = image->Height;
    DeriveRasterImgView(&g.RasterView, image, 0, 0, image->Width, image->Height);
    EXPECT_TRUE(IsRasterImgValid(&g.RasterView));
    return &g;
  }

  // A source whose texels are their own numbers, y * width + x + 1.
  RasterImgView* Numbered(int width, int height, int kind) {
    RasterImgView* src = Image(width, height, kind);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) SetPixel(src, x, y, static_cast<uint32_t>(y * width + x + 1));
    }
    return src;
  }

 private:
  std::deque<GraphRecord> graphs_;
};

TEST_F(SoftDrawTest, PrimaryImagesFollowTheScreenSettings) {
  struct Case {
    int width, height, depth;  // screen settings; 0 unset
    int red, green, blue;      // background
    int kind, expectedWidth, expectedHeight;
    uint32_t cleared;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 640, 480, 0},
      {320, 200, 16, 255, 0, 0, 0, 320, 200, 0xF800},
      {64, 48, 32, 255, 0, 0, 1, 64, 48, 0xFFFF0000u},
      {64, 48, 24, 16, 32, 48, 1, 64, 48, 0xFF102030u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.depth);
    g_screenSettings.Width = c.width;
    g_screenSettings.Height = c.height;
    g_screenSettings.ColorDepth = c.depth;
    g_screenSettings.BackgroundRed = c.red;
    g_screenSettings.BackgroundGreen = c.green;
    g_screenSettings.BackgroundBlue = c.blue;
    ASSERT_EQ(CreatePrimaryRasterImage(), 0);
    EXPECT_EQ(g_drawState.SoftDrawTargetImage, &g_screenRasterImg);
    for (const RasterImgView* v : {&g_screenRasterImg, &g_workRasterImg, &g_alphaWorkRasterImg}) {
      ASSERT_TRUE(IsRasterImgValid(v));
      EXPECT_EQ(v->Width, c.expectedWidth);
      EXPECT_EQ(v->Height, c.expectedHeight);
      EXPECT_EQ(v->Block->Kind, c.kind);
      EXPECT_EQ(v->Block->PaletteFlag, 0);
      EXPECT_EQ(v->Block->SkipPlane, nullptr);
    }
    EXPECT_EQ(g_screenRasterImg.Block->AlphaFlag, 0);
    EXPECT_EQ(g_workRasterImg.Block->AlphaFlag, 0);
    EXPECT_EQ(g_alphaWorkRasterImg.Block->AlphaFlag, 1);
    EXPECT_EQ(Pixel(&g_screenRasterImg, 0, 0), c.cleared);
    EXPECT_EQ(Pixel(&g_screenRasterImg, c.expectedWidth - 1, c.expectedHeight - 1), c.cleared);
  }
  // A second start replaced the first's images; the end releases them all.
  ReleasePrimaryRasterImages();
  EXPECT_EQ(g_drawState.SoftDrawTargetImage, nullptr);
  EXPECT_FALSE(IsRasterImgValid(&g_screenRasterImg));
  EXPECT_FALSE(IsRasterImgValid(&g_alphaWorkRasterImg));
}

// A companion that cannot be made is logged and left invalid, and the screen goes on;
// drawing into the invalid companion draws nothing.
TEST_F(SoftDrawTest, FailedCompanionIsLogged) {
  g_screenSettings.Width = 32;
  g_screenSettings.Height = 16;
  struct Case {
    int successes;  // allocations that succeed before one fails: two per image
    const char* message;
    const RasterImgView* failed;
  };
  const Case cases[] = {{2, "作業用 RASTERIMG の作成に失敗しました\r\n", &g_workRasterImg},
                        {4, "アルファチャンネル付き作業用 RASTERIMG の作成に失敗しました\r\n", &g_alphaWorkRasterImg}};
  for (const Case& c : cases) {
    qztest::ScopedLogCapture log;
    FailTrackedAllocationForTest(c.successes);
    ASSERT_EQ(CreatePrimaryRasterImage(), 0);
    FailTrackedAllocationForTest(-1);
    EXPECT_NE(log.Contents().find(c.message), std::string::npos) << log.Contents();
    EXPECT_TRUE(IsRasterImgValid(&g_screenRasterImg));
    EXPECT_FALSE(IsRasterImgValid(c.failed));
    g_drawState.SoftDrawTargetImage = const_cast<RasterImgView*>(c.failed);
    EXPECT_EQ(SoftFillBox(0, 0, 8, 8, 0xFFFF), 0);
    EXPECT_EQ(SoftDrawTriangle(0, 0, 8, 0, 0, 8, 0xFFFF, 1), 0);
  }
}

using SoftDrawDeathTest = SoftDrawTest;

// A screen image that cannot be made ends the program through the fatal path.
TEST_F(SoftDrawDeathTest, ScreenImageFailureIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  qztest::ScopedLogCapture log;
  g_screenSettings.Width = 32;
  g_screenSettings.Height = 16;
  EXPECT_EXIT(
      {
        FailTrackedAllocationForTest(0);
        CreatePrimaryRasterImage();
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_NE(log.Contents().find("プライマリサーフェス用の RASTERIMG の作成に失敗しました\r\n"), std::string::npos)
      << log.Contents();
}

// The box outline covers columns x1 and x2 - 1 and rows y1 and y2 - 1; the filled box
// stops before x2 and y2; on both depths.
TEST_F(SoftDrawTest, BoxesAndOutlines) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    RasterImgView* target = Target(8, 6, kind);
    EXPECT_EQ(SoftDrawShape(1, 1, 6, 5, 0x1234), 0);
    EXPECT_EQ(Mask(target), (std::vector<std::string>{"........", ".#####..", ".#...#..", ".#...#..",
                                                      ".#####..", "........"}));
    EXPECT_EQ(Pixel(target, 5, 4), 0x1234u);

    // One column wide: the right edge lies on column x1.
    target = Target(8, 6, kind);
    SoftDrawShape(2, 1, 3, 4, 0x1234);
    EXPECT_EQ(Mask(target),
              (std::vector<std::string>{"........", "..#.....", "..#.....", "..#.....", "........", "........"}));

    target = Target(8, 6, kind);
    EXPECT_EQ(SoftFillBox(1, 1, 6, 5, 0x1234), 0);
    EXPECT_EQ(Mask(target), (std::vector<std::string>{"........", ".#####..", ".#####..", ".#####..",
                                                      ".#####..", "........"}));
  }
  // A box inside a larger target: its lines reach x = 29 and y = 24.
  RasterImgView* target = Target(40, 30, 0);
  SoftDrawShape(10, 20, 30, 25, 0xFFFF);
  EXPECT_EQ(Pixel(target, 29, 24), 0xFFFFu);
  EXPECT_EQ(Pixel(target, 30, 24), 0u);
  EXPECT_EQ(Pixel(target, 29, 25), 0u);
  // Edges at the ends of the int range do not wrap.
  target = Target(8, 6, 0);
  SoftDrawShape(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, 0xFFFF);
  EXPECT_EQ(Pixels(target), std::vector<uint32_t>(48, 0));
}

// Fill flag 1 fills the triangle; any other flag draws its outline.
TEST_F(SoftDrawTest, TriangleFilledOrOutlined) {
  // Rows 0 to 5: the bottom vertex's row is not filled.
  const std::vector<std::string> filled = {"#######.", "######..", "#####...", "####....",
                                           "###.....", "##......", "........", "........"};
  const std::vector<std::string> outline = {"#######.", "#....#..", "#...#...", "#..#....",
                                            "#.#.....", "##......", "#.......", "........"};
  for (int kind : {0, 1}) {
    for (int flag : {1, 0, 2}) {
      SCOPED_TRACE(testing::Message() << kind << " " << flag);
      RasterImgView* target = Target(8, 8, kind);
      EXPECT_EQ(SoftDrawTriangle(0, 0, 6, 0, 0, 6, 0x00F0u, flag), 0);
      EXPECT_EQ(Mask(target), flag == 1 ? filled : outline);
    }
  }
}

// A graph at a point shows its pixels from there on; stretched between corners given
// right to left it is mirrored (here to twice its width), as the stretched kernel draws
// it; both honour the transparency flag and the draw state's blend image.
TEST_F(SoftDrawTest, GraphAtAPointAndStretched) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    RasterImgView* src = Numbered(3, 2, kind);
    src->Block->TransparentKey = 5;  // texel (1, 1)
    const GraphRecord* graph = Graph(src);
    RasterImgView* target = Target(8, 4, kind);
    EXPECT_EQ(SoftDrawGraph(2, 1, graph, 1), 0);
    EXPECT_EQ(Pixels(target), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 0,  //
                                                     0, 0, 1, 2, 3, 0, 0, 0,  //
                                                     0, 0, 4, 0, 6, 0, 0, 0,  //
                                                     0, 0, 0, 0, 0, 0, 0, 0}));

    RasterImgView* expected = Target(8, 4, kind);
    const QzRect corners{6, 0, 0, 4};
    DrawRasterImgStretched(expected, &graph->RasterView, &corners, 0, nullptr);
    target = Target(8, 4, kind);
    EXPECT_EQ(SoftDrawGraphStretched(6, 0, 0, 4, graph, 0), 0);
    EXPECT_EQ(Pixels(target), Pixels(expected));
    EXPECT_EQ(Pixel(target, 0, 0), 3u);  // the source's top-right texel, on the left
    EXPECT_EQ(Pixel(target, 5, 3), 4u);

    RasterImgView* blend = Image(3, 2, 2, 0);
    BuildBlendImageTable(255, 0);  // every weight 0
    g_drawState.BlendImageView = blend;
    target = Target(8, 4, kind, 7);
    SoftDrawGraph(2, 1, graph, 0);
    SoftDrawGraphStretched(6, 0, 0, 4, graph, 0);
    EXPECT_EQ(Pixels(target), std::vector<uint32_t>(32, 7));
    g_drawState.BlendImageView = nullptr;
    BuildBlendImageTable(0, 255);
  }
}

// The rotated and float quad draws truncate their float coordinates toward zero: the
// result is that of the integer draw at the truncated place.
TEST_F(SoftDrawTest, FloatCoordinatesTruncateTowardZero) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    const GraphRecord* graph = Graph(Numbered(4, 4, kind));
    struct Case {
      float x, y;
      int32_t ix, iy;
    };
    for (const Case& c : {Case{-0.7f, 3.9f, 0, 3}, Case{3.9f, -1.5f, 3, -1}, Case{2.0f, 2.999f, 2, 2}}) {
      RasterImgView* expected = Target(8, 8, kind);
      DrawRasterImgRotated(expected, &graph->RasterView, c.ix, c.iy, 0.25f, 1.5f, 0, 0, nullptr);
      RasterImgView* actual = Target(8, 8, kind);
      EXPECT_EQ(SoftDrawGraphRotated(c.x, c.y, 1.5, 0.25, graph, 0, 0), 0);
      EXPECT_EQ(Pixels(actual), Pixels(expected)) << c.x << "," << c.y;
      EXPECT_NE(Pixels(actual), std::vector<uint32_t>(64, 0));
    }

    RasterImgView* expected = Target(8, 8, kind);
    SoftDrawGraphQuad(0, 0, 5, 0, 0, 6, 5, 6, graph, 0);
    RasterImgView* actual = Target(8, 8, kind);
    EXPECT_EQ(SoftDrawGraphQuadFloat(0.9f, 0.9f, 5.5f, 0.2f, -0.9f, 6.99f, 5.0f, 6.5f, graph, 0), 0);
    EXPECT_EQ(Pixels(actual), Pixels(expected));
  }
}

// The quad maps the graph's corners onto the four points: the top-left, top-right,
// bottom-left and bottom-right, here the graph at its own size; it honours the
// transparency flag and the draw state's blend image.
TEST_F(SoftDrawTest, QuadPlacesTheGraphsCorners) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    RasterImgView* src = Numbered(4, 4, kind);
    src->Block->TransparentKey = 6;  // texel (1, 1)
    const GraphRecord* graph = Graph(src);
    RasterImgView* target = Target(6, 6, kind);
    SoftDrawGraphQuad(1, 1, 5, 1, 1, 5, 5, 5, graph, 1);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 6; ++x) {
        const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 4;
        uint32_t want = inside ? static_cast<uint32_t>((y - 1) * 4 + (x - 1) + 1) : 0;
        if (want == 6) want = 0;
        EXPECT_EQ(Pixel(target, x, y), want) << x << "," << y;
      }
    }
    // A blend image whose every weight is 0 leaves the target as it was.
    RasterImgView* blend = Image(4, 4, 2, 0);
    BuildBlendImageTable(255, 0);
    g_drawState.BlendImageView = blend;
    target = Target(6, 6, kind, 7);
    SoftDrawGraphQuad(1, 1, 5, 1, 1, 5, 5, 5, graph, 0);
    SoftDrawGraphRotated(3.0f, 3.0f, 1.0, 0.0, graph, 0, 0);
    EXPECT_EQ(Pixels(target), std::vector<uint32_t>(36, 7));
    g_drawState.BlendImageView = nullptr;
    BuildBlendImageTable(0, 255);
  }
}

// With no draw target or no graph every entry draws nothing and answers 0.
TEST_F(SoftDrawTest, NothingToDrawInto) {
  const GraphRecord* graph = Graph(Numbered(4, 4, 0));
  g_drawState.SoftDrawTargetImage = nullptr;
  EXPECT_EQ(SoftFillBox(0, 0, 4, 4, 1), 0);
  EXPECT_EQ(SoftDrawShape(0, 0, 4, 4, 1), 0);
  EXPECT_EQ(SoftDrawTriangle(0, 0, 4, 0, 0, 4, 1, 1), 0);
  EXPECT_EQ(SoftDrawTriangle(0, 0, 4, 0, 0, 4, 1, 0), 0);
  EXPECT_EQ(SoftDrawGraphQuad(0, 0, 4, 0, 0, 4, 4, 4, graph, 0), 0);
  EXPECT_EQ(SoftDrawGraphRotated(2.0f, 2.0f, 1.0, 0.0, graph, 0, 0), 0);
  EXPECT_EQ(SoftDrawGraph(0, 0, graph, 0), 0);
  EXPECT_EQ(SoftDrawGraphStretched(0, 0, 4, 4, graph, 0), 0);
  RasterImgView* target = Target(4, 4, 0, 3);
  EXPECT_EQ(SoftDrawGraph(0, 0, nullptr, 0), 0);
  EXPECT_EQ(SoftDrawGraphStretched(0, 0, 4, 4, nullptr, 0), 0);
  EXPECT_EQ(SoftDrawGraphQuad(0, 0, 4, 0, 0, 4, 4, 4, nullptr, 0), 0);
  EXPECT_EQ(SoftDrawGraphRotated(2.0f, 2.0f, 1.0, 0.0, nullptr, 0, 0), 0);
  EXPECT_EQ(Pixels(target), std::vector<uint32_t>(16, 3));
}

}  // namespace
