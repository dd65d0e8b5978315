// The draw state's setters on the software path: blend mode and parameter, bright
// colour, blend image, draw area, filter and fog; the device projection that the draw
// area composes.

#include <cstring>
#include <vector>

#include "media/graphics/tests/draw_state_fixture.h"
#include "media/raster/blend_tables.h"
#include "media/raster/soft_draw.h"

namespace {

using drawtest::DrawStateTest;

// The parameter is compared as given and stored clamped; the mode is stored as given.
TEST_F(DrawStateTest, BlendModeStoresTheParameterClamped) {
  struct Case {
    int mode, param;
    int storedMode, storedParam;
  };
  const Case cases[] = {{1, 128, 1, 128}, {1, 300, 1, 255}, {0, -1, 0, 0}, {13, 256, 13, 255}, {2, 255, 2, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.param);
    EXPECT_EQ(SelectBlendMode(c.mode, c.param), 0);
    EXPECT_EQ(g_drawState.BlendMode, c.storedMode);
    EXPECT_EQ(g_drawState.BlendParam, c.storedParam);
  }

  // A second (1, 300) differs from the stored 255 and is stored again; a stored value
  // equal to the one given as it stands is left alone.
  SelectBlendMode(1, 300);
  g_drawState.BlendParam = 300;
  EXPECT_EQ(SelectBlendMode(1, 300), 0);
  EXPECT_EQ(g_drawState.BlendParam, 300);
  g_drawState.BlendParam = 7;
  SelectBlendMode(1, 300);
  EXPECT_EQ(g_drawState.BlendParam, 255);
}

TEST_F(DrawStateTest, BrightColourIsClampedOrTakenAsItsLowBits) {
  struct Case {
    int red, green, blue;
    uint32_t stored;
  };
  const Case cases[] = {{-5, 300, 128, 0x00FF80}, {255, 128, 0, 0xFF8000}, {0, 0, 0, 0}, {1000, -1000, 1, 0xFF0001}};
  for (const Case& c : cases) {
    EXPECT_EQ(SetBrightRgb(c.red, c.green, c.blue), 0);
    EXPECT_EQ(g_drawState.BrightColor, c.stored) << c.red << " " << c.green << " " << c.blue;
  }
  EXPECT_EQ(SetBrightPacked(0xAB123456u), 0);
  EXPECT_EQ(g_drawState.BrightColor, 0x123456u);
}

// The software blend image is the view of the blend graph's whole picture, and its weight
// table follows the clamped border values; values equal to the stored ones as given
// rebuild nothing.
TEST_F(DrawStateTest, BlendImageSetsTheViewAndTheWeightTable) {
  auto table = [] { return std::vector<uint8_t>(BlendImageThresholdTable, BlendImageThresholdTable + 256); };
  auto tableFor = [&](int position, int range) {
    const std::vector<uint8_t> saved = table();
    BuildBlendImageTable(position, range);
    const std::vector<uint8_t> built = table();
    std::memcpy(BlendImageThresholdTable, saved.data(), 256);
    return built;
  };
  const int blend = MakeBlankGraph(8, 8);
  const int part = MakeSubGraph(2, 2, 4, 4, blend);

  EXPECT_EQ(SetBlendImage(part, 300, -4), 0);
  EXPECT_EQ(g_drawState.BlendImage, part);
  EXPECT_EQ(g_drawState.BlendBorderPosition, 255);
  EXPECT_EQ(g_drawState.BlendBorderRange, 0);
  EXPECT_EQ(g_drawState.BlendImageView, &LookupGraphRecord(blend)->Original->RasterView);
  EXPECT_EQ(table(), tableFor(255, 0));

  // 300 and -4 differ from the stored 255 and 0: the table is built again.
  BlendImageThresholdTable[7] ^= 0xFF;
  SetBlendImage(part, 300, -4);
  EXPECT_EQ(table(), tableFor(255, 0));
  // The stored values themselves: nothing is done.
  BlendImageThresholdTable[7] ^= 0xFF;
  SetBlendImage(part, 255, 0);
  EXPECT_NE(table(), tableFor(255, 0));

  // A handle that names no graph changes nothing.
  const int dead = MakeBlankGraph(2, 2);
  DeleteGraphHandle(dead);
  EXPECT_EQ(SetBlendImage(dead, 10, 20), -1);
  EXPECT_EQ(SetBlendImage(kGraphHandleType | 0x1234, 10, 20), -1);
  EXPECT_EQ(g_drawState.BlendImage, part);
  EXPECT_EQ(g_drawState.BlendBorderPosition, 255);

  EXPECT_EQ(SetBlendImage(-1, 64, 128), 0);
  EXPECT_EQ(g_drawState.BlendImage, -1);
  EXPECT_EQ(g_drawState.BlendImageView, nullptr);
  EXPECT_EQ(g_drawState.BlendBorderRange, 128);
  EXPECT_EQ(table(), tableFor(64, 128));
}

// Deleting the blend graph clears the blend image before its picture can go, also when
// the picture is shared: the kernels never get a view of freed pixels.
TEST_F(DrawStateTest, DeletingTheBlendGraphClearsTheBlendImage) {
  struct Case {
    bool blendIsPart;     // the blend image is a sub-graph of the picture
    bool deleteWholeFirst;
  };
  for (const Case c : {Case{false, false}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(testing::Message() << c.blendIsPart << " " << c.deleteWholeFirst);
    const int whole = MakeBlankGraph(4, 4);
    const int part = MakeSubGraph(0, 0, 4, 4, whole);
    const int blend = c.blendIsPart ? part : whole;
    const int other = c.blendIsPart ? whole : part;
    ASSERT_EQ(SetBlendImage(blend, 128, 0), 0);

    if (c.deleteWholeFirst) {
      // The other graph goes, the blend graph and its picture stay.
      DeleteGraphHandle(other);
      EXPECT_EQ(g_drawState.BlendImage, blend);
      EXPECT_NE(g_drawState.BlendImageView, nullptr);
    }
    DeleteGraphHandle(blend);
    EXPECT_EQ(g_drawState.BlendImage, -1);
    EXPECT_EQ(g_drawState.BlendImageView, nullptr);
    EXPECT_EQ(BlendImageFitsGraph(LookupGraphRecord(other)), -1);
    DeleteGraphHandle(other);
  }

  // A draw after the deletion runs without a blend image.
  const int target = MakeBlankGraph(4, 4);
  const int sprite = MakeBlankGraph(4, 4);
  g_drawState.SoftDrawTargetImage = &LookupGraphRecord(target)->RasterView;
  g_drawState.ClipRect = {0, 0, 4, 4};
  EXPECT_EQ(SoftDrawGraph(0, 0, LookupGraphRecord(sprite), 0), 0);
}

TEST_F(DrawStateTest, BlendImageFitsGraphsNoLargerThanItself) {
  EXPECT_EQ(BlendImageFitsGraph(LookupGraphRecord(MakeBlankGraph(1, 1))), -1);  // no blend image
  ASSERT_EQ(SetBlendImage(MakeBlankGraph(4, 6), 0, 0), 0);
  struct Case {
    int width, height, result;
  };
  const Case cases[] = {{4, 6, 0}, {3, 6, 0}, {1, 1, 0}, {5, 6, -1}, {4, 7, -1}, {8, 8, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(BlendImageFitsGraph(LookupGraphRecord(MakeBlankGraph(c.width, c.height))), c.result)
        << c.width << " x " << c.height;
  }
  EXPECT_EQ(BlendImageFitsGraph(nullptr), -1);
}

// The clip rectangle is normalised and clamped to the draw target; a rectangle of no
// width or no height marks the draw area empty.
TEST_F(DrawStateTest, ClipRectangleIsNormalisedAndClampedToTheTarget) {
  struct Case {
    QzRect given;
    QzRect stored;
    int empty;
  };
  const Case cases[] = {
      {{100, 50, 20, 10}, {20, 10, 100, 50}, 0},   {{-10, -10, 700, 500}, {0, 0, 640, 480}, 0},
      {{5, 5, 5, 100}, {5, 5, 5, 100}, 1},         {{10, 480, 20, 600}, {10, 480, 20, 480}, 1},
      {{700, 10, 800, 20}, {640, 10, 640, 20}, 1}, {{0, 0, 1, 1}, {0, 0, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    const QzRect& g = c.given;
    SCOPED_TRACE(testing::Message() << g.left << " " << g.top << " " << g.right << " " << g.bottom);
    EXPECT_EQ(SetDrawClipRect(g.left, g.top, g.right, g.bottom), 0);
    const QzRect& s = g_drawState.ClipRect;
    EXPECT_EQ(std::vector<int>({s.left, s.top, s.right, s.bottom}),
              std::vector<int>({c.stored.left, c.stored.top, c.stored.right, c.stored.bottom}));
    EXPECT_EQ(std::vector<float>(g_drawState.ClipRectF, g_drawState.ClipRectF + 4),
              std::vector<float>({float(c.stored.left), float(c.stored.top), float(c.stored.right),
                                  float(c.stored.bottom)}));
    EXPECT_EQ(g_drawState.DrawAreaEmpty, c.empty);
    const QzRect& r = g_drawState.RequestedClipRect;
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}),
              std::vector<int>({g.left, g.top, g.right, g.bottom}));
  }
}

// Every special screen clips to the screen; a graph target to the graph; a target that no
// longer names a graph refuses the rectangle (keeping only its requested copy).
TEST_F(DrawStateTest, ClipRectangleFollowsTheDrawTarget) {
  const int graph = MakeBlankGraph(200, 100);
  const int dead = MakeBlankGraph(10, 10);
  DeleteGraphHandle(dead);
  struct Case {
    int target;
    int result;
    int right, bottom;
  };
  const Case cases[] = {{-2, 0, 640, 480}, {-3, 0, 640, 480}, {-4, 0, 640, 480}, {-5, 0, 640, 480},
                        {graph, 0, 200, 100}, {dead, -1, 7, 7}, {-1, -1, 7, 7}, {-6, -1, 7, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    g_drawState.DrawTarget = c.target;
    g_drawState.ClipRect = {7, 7, 7, 7};
    EXPECT_EQ(SetDrawClipRect(-1, -1, 5000, 5000), c.result);
    EXPECT_EQ(g_drawState.ClipRect.right, c.right);
    EXPECT_EQ(g_drawState.ClipRect.bottom, c.bottom);
    EXPECT_EQ(g_drawState.RequestedClipRect.right, 5000);
  }
}

TEST_F(DrawStateTest, FilterAndFogSettersStoreTheirValues) {
  EXPECT_EQ(SetDrawFilterMode(2), 0);
  EXPECT_EQ(GetDrawFilterMode(), 2);
  EXPECT_EQ(SelectFogMode(3), 0);
  EXPECT_EQ(g_drawState.FogMode, 3);
  EXPECT_EQ(SetFogColorRgb(0x12, 0x34, 0x56), 0);
  EXPECT_EQ(g_drawState.FogColor, 0xFF123456u);
  EXPECT_EQ(SetFogColorRgb(255, 255, 255), 0);
  EXPECT_EQ(g_drawState.FogColor, 0xFFFFFFFFu);
  EXPECT_EQ(SetFogDistanceRange(0.0f, 1500.0f), 0);
  EXPECT_EQ(g_drawState.FogStart, 0.0f);
  EXPECT_EQ(g_drawState.FogEnd, 1500.0f);
}

// The draw-area viewport maps the projection's corners onto the clip rectangle's.
TEST(DrawAreaViewport, MapsTheProjectionRangeOntoTheArea) {
  QzMatrix m;
  BuildDrawAreaViewportMatrix(QzRect{20, 10, 100, 50}, &m);
  const drawtest::Point4 topLeft = drawtest::Transform({-1, 1, 0.5, 1}, m);
  const drawtest::Point4 bottomRight = drawtest::Transform({1, -1, 0.5, 1}, m);
  EXPECT_DOUBLE_EQ(topLeft.x, 20);
  EXPECT_DOUBLE_EQ(topLeft.y, 10);
  EXPECT_DOUBLE_EQ(bottomRight.x, 100);
  EXPECT_DOUBLE_EQ(bottomRight.y, 50);
  EXPECT_DOUBLE_EQ(topLeft.z, 0.5);
}

// Through the composed projection and then the device's viewport on the clip rectangle,
// a point lands where the caller's projection and viewport put it on the whole screen.
TEST(DrawAreaViewport, ComposedProjectionKeepsPointsOnTheirScreenPixels) {
  QzMatrix projection, viewport;
  ASSERT_EQ(CreatePerspectiveMatrix(&projection, 1.0471976f, 10.0f, 1000.0f, 0.75f), 0);
  CreateViewportMatrix(&viewport, 320.0f, 240.0f, 640.0f, 480.0f);
  const QzMatrix screen = drawtest::Product(projection, viewport);

  for (const QzRect area : {QzRect{0, 0, 640, 480}, QzRect{100, 50, 300, 400}, QzRect{600, 0, 640, 20}}) {
    SCOPED_TRACE(testing::Message() << area.left << " " << area.top << " " << area.right << " " << area.bottom);
    QzMatrix drawArea, inverse, composed;
    BuildDrawAreaViewportMatrix(area, &drawArea);
    ASSERT_EQ(MatrixInverse(&inverse, &drawArea), 0);
    ComposeDeviceProjection(projection, viewport, inverse, &composed);
    drawtest::ExpectMatrixNear(composed, drawtest::Product(screen, inverse), 1e-5);
    for (const drawtest::Point4 p : {drawtest::Point4{0, 0, 50, 1}, drawtest::Point4{-30, 12, 80, 1},
                                     drawtest::Point4{100, -90, 400, 1}}) {
      const drawtest::Point4 expected = drawtest::Projected(drawtest::Transform(p, screen));
      const drawtest::Point4 actual =
          drawtest::Projected(drawtest::Transform(drawtest::Transform(p, composed), drawArea));
      EXPECT_NEAR(actual.x, expected.x, 1e-3);
      EXPECT_NEAR(actual.y, expected.y, 1e-3);
      EXPECT_NEAR(actual.z, expected.z, 1e-5);
    }
  }
  // On the whole screen the composed projection is the caller's own.
  QzMatrix drawArea, inverse, composed;
  BuildDrawAreaViewportMatrix(QzRect{0, 0, 640, 480}, &drawArea);
  MatrixInverse(&inverse, &drawArea);
  ComposeDeviceProjection(projection, viewport, inverse, &composed);
  drawtest::ExpectMatrixNear(composed, projection, 1e-5);
}

}  // namespace
