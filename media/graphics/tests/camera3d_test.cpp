// The projection from a field of view or a caller's matrix, the viewport matrix of the
// draw target and the combined transform.

#include <vector>

#include "media/graphics/tests/draw_state_fixture.h"

namespace {

using drawtest::DrawStateTest;
using drawtest::Point4;

constexpr float kSixtyDegrees = 1.0471976f;

QzMatrix Perspective(float fov, float zNear, float zFar, float aspect) {
  QzMatrix m;
  EXPECT_EQ(CreatePerspectiveMatrix(&m, fov, zNear, zFar, aspect), 0);
  return m;
}

QzMatrix Translation(float x, float y, float z) {
  QzMatrix m;
  MatrixIdentity(&m);
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

std::vector<float> Elements(const QzMatrix& m) { return std::vector<float>(m.m, m.m + 16); }

// The aspect is the draw target's height over its width times the aspect factor.
TEST_F(DrawStateTest, PerspectiveFollowsTheDrawTargetAspect) {
  const int graph = MakeBlankGraph(200, 100);
  struct Case {
    int target;
    float factor;
    float aspect;
  };
  const Case cases[] = {{-2, 1.0f, 0.75f}, {-2, 2.0f, 1.5f}, {-5, 1.0f, 0.75f}, {graph, 1.0f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target << " " << c.factor);
    g_drawState.DrawTarget = c.target;
    g_camera.AspectFactor = c.factor;
    EXPECT_EQ(SetProjectionNearFar(10.0f, 10000.0f), 0);
    EXPECT_EQ(SetPerspectiveFov(kSixtyDegrees), 0);
    EXPECT_EQ(g_camera.ProjectionMode, 0);
    EXPECT_EQ(Elements(g_drawState.Projection), Elements(Perspective(kSixtyDegrees, 10.0f, 10000.0f, c.aspect)));
  }
}

// A caller's matrix stays the projection whatever the target, until a field of view is
// set again; a perspective that cannot be built keeps the projection in force.
TEST_F(DrawStateTest, CustomProjectionAndBackToPerspective) {
  SetProjectionNearFar(10.0f, 1000.0f);
  SetPerspectiveFov(kSixtyDegrees);
  QzMatrix custom;
  for (int i = 0; i < 16; ++i) custom.m[i] = static_cast<float>(i + 1) * 0.5f;

  EXPECT_EQ(SetCustomProjectionMatrix(&custom), 0);
  EXPECT_EQ(g_camera.ProjectionMode, 2);
  EXPECT_EQ(Elements(g_drawState.Projection), Elements(custom));
  g_drawState.DrawTarget = MakeBlankGraph(50, 300);
  SetProjectionNearFar(20.0f, 500.0f);
  EXPECT_EQ(Elements(g_drawState.Projection), Elements(custom));

  EXPECT_EQ(SetPerspectiveFov(0.5f), 0);
  EXPECT_EQ(g_camera.ProjectionMode, 0);
  EXPECT_EQ(Elements(g_drawState.Projection), Elements(Perspective(0.5f, 20.0f, 500.0f, 6.0f)));

  const QzMatrix before = g_drawState.Projection;
  EXPECT_EQ(SetProjectionNearFar(40.0f, 40.0f), 0);
  EXPECT_EQ(RebuildProjectionMatrix(), -1);
  EXPECT_EQ(Elements(g_drawState.Projection), Elements(before));
  EXPECT_EQ(SetCustomProjectionMatrix(nullptr), -1);
}

TEST_F(DrawStateTest, ViewportCentreScalesTheDrawTargetSize) {
  struct Case {
    float scale;
    float width, height;
  };
  for (const Case c : {Case{1.0f, 640.0f, 480.0f}, Case{0.5f, 320.0f, 240.0f}}) {
    g_camera.ViewportScale = c.scale;
    EXPECT_EQ(SetViewportCentre(100.0f, 50.0f), 0);
    QzMatrix expected;
    CreateViewportMatrix(&expected, 100.0f, 50.0f, c.width, c.height);
    EXPECT_EQ(Elements(g_drawState.Viewport), Elements(expected)) << c.scale;
    EXPECT_EQ(g_camera.ViewportCentreX, 100.0f);
  }
}

// The camera that a draw-target change sets for the back screen: after every matrix
// setter the combined transform is world x view x projection x viewport, and a point at
// z = 0 keeps its x on the screen while y, which points up in the world, runs down the
// screen.
TEST_F(DrawStateTest, CombinedTransformChainsTheFourMatrices) {
  const float d = 240.0f / 0.5773502588272095f;
  const QzVector eye{320.0f, 240.0f, -d}, at{320.0f, 240.0f, -d + 1.0f}, up{0.0f, 1.0f, 0.0f};
  QzMatrix view, identity;
  CreateLookAtMatrix(&view, &eye, &at, &up);
  MatrixIdentity(&identity);
  SetWorldMatrix(&identity);
  StoreViewMatrix(&view);
  SetPerspectiveFov(kSixtyDegrees);
  SetProjectionNearFar(d * 0.1f, d + 20000.0f);
  SetViewportCentre(320.0f, 240.0f);
  ASSERT_EQ(g_camera.CombinedValid, 1);

  const QzMatrix chain = drawtest::Product(
      drawtest::Product(drawtest::Product(g_drawState.World, g_drawState.View), g_drawState.Projection),
      g_drawState.Viewport);
  drawtest::ExpectMatrixNear(g_camera.Combined, chain, 1e-5);
  for (const Point4 p : {Point4{320, 240, 0, 1}, Point4{0, 0, 0, 1}, Point4{17, 400, 0, 1}, Point4{639, 1, 0, 1}}) {
    const Point4 s = drawtest::Projected(drawtest::Transform(p, g_camera.Combined));
    EXPECT_NEAR(s.x, p.x, 1e-3) << p.x << ", " << p.y;
    EXPECT_NEAR(s.y, 480.0 - p.y, 1e-3) << p.x << ", " << p.y;
  }

  // A world matrix moves the point before the camera sees it; the view matrix's first
  // three rows are kept as columns.
  const QzMatrix world = Translation(10.0f, -20.0f, 0.0f);
  SetWorldMatrix(&world);
  const Point4 s = drawtest::Projected(drawtest::Transform(Point4{100, 100, 0, 1}, g_camera.Combined));
  EXPECT_NEAR(s.x, 110.0, 1e-3);
  EXPECT_NEAR(s.y, 480.0 - 80.0, 1e-3);
  for (int column = 0; column < 3; ++column) {
    EXPECT_EQ(std::vector<float>(g_camera.ViewColumns[column], g_camera.ViewColumns[column] + 4),
              std::vector<float>({view.m[column], view.m[4 + column], view.m[8 + column], 0.0f}))
        << column;
  }
}

}  // namespace
