// The device draws through the draw API on the recording device: the vertices each draw
// appends (half-pixel shift, clipping, colour), the shapes, the two-pass stand-in for
// blend mode 3, the batch limits reached through draw calls, and the state a repeated
// draw does not send again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "media/graphics/tests/device_draw_support.h"

namespace {

using devicedraw::DeviceDrawTest;
namespace gfx = plat::gfx;

// Vertex positions as (x, y) pairs, in the order drawn.
template <typename Vertex>
std::vector<std::pair<float, float>> Positions(const std::vector<Vertex>& v) {
  std::vector<std::pair<float, float>> out;
  for (const Vertex& x : v) out.emplace_back(x.X, x.Y);
  return out;
}

TEST_F(DeviceDrawTest, AOnePixelGraphSitsHalfAPixelUpAndLeftWithItsPieceCoordinates) {
  const int graph = MakePatternGraph(1, 1);
  ASSERT_EQ(DrawGraphAt(0, 0, graph, 0), 0);
  const std::vector<TexturedVertex> v = DrawnTextured();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(Positions(v), (std::vector<std::pair<float, float>>{
                              {-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}}));
  // An 8 x 8 texture holds the pixel: its coordinates run to 1/8.
  EXPECT_EQ(v[0].U, 0.0f);
  EXPECT_EQ(v[3].U, 0.125f);
  EXPECT_EQ(v[3].V, 0.125f);
  EXPECT_EQ(v[0].Z, 0.2f);
  EXPECT_EQ(v[0].Rhw, 1.0f);
  EXPECT_EQ(v[0].Diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(v[3].Diffuse, 0xFFFFFFFFu);
}

TEST_F(DeviceDrawTest, AGraphCrossingTheClipEdgeIsClampedThereWithItsTexturesMoved) {
  // A 32 x 32 graph 10 pixels over the left edge of the clip rectangle at x 100.
  const int graph = MakePatternGraph(32, 32);
  SetDrawClipRect(100, 0, 640, 480);
  struct Case {
    const char* what;
    int (*draw)(int graph);
    float left;         // the clamped left edge
    float texelsMoved;  // how far the left coordinate moved, in texels
  } cases[] = {
      {"plain", [](int g) { return DrawGraphAt(90, 50, g, 0); }, 100.0f, 10.5f},
      {"stretched at scale 1", [](int g) { return DrawGraphStretched(90, 50, 122, 82, g, 0); }, 99.5f, 10.0f},
      {"stretched at scale 2", [](int g) { return DrawGraphStretched(80, 50, 144, 114, g, 0); }, 99.5f, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.draw(graph), 0);
    const std::vector<TexturedVertex> v = DrawnTextured();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].X, c.left);
    EXPECT_FLOAT_EQ(v[2].X, c.left);
    EXPECT_FLOAT_EQ(v[0].U * 32.0f, c.texelsMoved);
    EXPECT_EQ(v[1].U, 1.0f) << "the right edge is inside";
    Rec().ClearCalls();
  }
  // Wholly outside: nothing appended.
  EXPECT_EQ(DrawGraphAt(60, 50, graph, 0), 0);
  EXPECT_EQ(DrawGraphStretched(10, 10, 100, 20, graph, 0), 0);
  FlushVertexBatch();
  EXPECT_EQ(Count("DrawPrimitiveUP"), 0u);
}

TEST_F(DeviceDrawTest, AClampedStretchedDrawKeepsTheBlendImageOnTheGraphsOwnPixels) {
  // Twice the size, 20 screen pixels (10 of the graph's) cut off at the left: both
  // coordinate sets move by 10 texels of their 32-wide textures.
  const int graph = MakePatternGraph(32, 32);
  const int blend = MakePatternGraph(32, 32);
  ASSERT_EQ(SetBlendImage(blend, 128, 0), 0);
  SetDrawClipRect(100, 0, 640, 480);
  ASSERT_EQ(DrawGraphStretched(80, 50, 144, 114, graph, 0), 0);
  const std::vector<BlendTexturedVertex> v = Drawn<BlendTexturedVertex>();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[0].X, 99.5f);
  EXPECT_FLOAT_EQ(v[0].U1 * 32.0f, 10.0f);
  EXPECT_FLOAT_EQ(v[0].U0 * 32.0f, 10.0f);
  EXPECT_FLOAT_EQ(v[1].U0, 1.0f) << "the right edge: the graph's width over the blend image's";
  SetBlendImage(-1, 0, 0);
}

TEST_F(DeviceDrawTest, StretchedDrawsMirrorReversedCornersAndRefuseAnEmptyDestination) {
  const int graph = MakePatternGraph(16, 16);
  EXPECT_EQ(DrawGraphStretched(10, 10, 10, 40, graph, 0), -1);
  EXPECT_EQ(DrawGraphStretched(10, 10, 40, 10, graph, 0), -1);
  ASSERT_EQ(DrawGraphStretched(42, 10, 10, 42, graph, 0), 0);
  const std::vector<TexturedVertex> v = DrawnTextured();
  ASSERT_EQ(v.size(), 6u);
  // Vertex 0 carries the graph's left edge, now on the right of the box.
  EXPECT_FLOAT_EQ(v[0].X, 41.5f);
  EXPECT_FLOAT_EQ(v[1].X, 9.5f);
  EXPECT_EQ(v[0].U, 0.0f);
  EXPECT_EQ(v[1].U, 1.0f);
}

TEST_F(DeviceDrawTest, ARotatedDrawAtAWholeCentreCoversWhatThePlainDrawCovers) {
  struct Case {
    int width, height;
    float cx, cy;
  } cases[] = {{32, 32, 100, 80}, {16, 8, 50, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const int graph = MakePatternGraph(c.width, c.height);
    ASSERT_EQ(DrawGraphAt(static_cast<int>(c.cx) - c.width / 2, static_cast<int>(c.cy) - c.height / 2, graph, 0), 0);
    const std::vector<TexturedVertex> plain = DrawnTextured();
    Rec().ClearCalls();
    ASSERT_EQ(DrawGraphRotated(c.cx, c.cy, 1.0, 0.0, graph, 0, 0), 0);
    const std::vector<TexturedVertex> rotated = DrawnTextured();
    ASSERT_EQ(rotated.size(), 6u);
    EXPECT_EQ(Positions(rotated), Positions(plain));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rotated[i].U, plain[i].U) << i;
    Rec().ClearCalls();
  }
}

TEST_F(DeviceDrawTest, RotatedPivotsFollowTheCentreTheScaleAndTheParity) {
  // The left-top vertex of each parity row at angle 0 (no turn): pivot less the half
  // extent times the scale.
  struct Case {
    const char* row;
    int width, height;
    float cx, cy;
    double scale;
    float x0, y0;
  } cases[] = {
      {"centre not whole", 4, 4, 10.5f, 10.5f, 1.0, 8.5f, 8.5f},
      {"both even", 4, 6, 10, 10, 1.0, 7.5f, 6.5f},
      {"both odd", 3, 5, 10, 10, 1.0, 8.5f, 7.5f},
      {"odd width", 3, 4, 10, 10, 1.0, 8.5f, 8.5f},
      {"odd height", 4, 3, 10, 10, 1.0, 8.5f, 8.5f},
      {"scaled", 4, 4, 10, 10, 2.0, 5.5f, 5.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const int graph = MakePatternGraph(c.width, c.height);
    ASSERT_EQ(DrawGraphRotated(c.cx, c.cy, c.scale, 0.0, graph, 0, 0), 0);
    const std::vector<TexturedVertex> v = DrawnTextured();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].X, c.x0);
    EXPECT_FLOAT_EQ(v[0].Y, c.y0);
    Rec().ClearCalls();
    DeleteGraphHandle(graph);
  }
  // Scale 0 is refused; a turn mirrors the corners about the pivot.
  const int graph = MakePatternGraph(4, 4);
  EXPECT_EQ(DrawGraphRotated(10, 10, 0.0, 0.0, graph, 0, 0), -1);
  ASSERT_EQ(DrawGraphRotated(10, 10, 1.0, 0.0, graph, 0, 1), 0);
  const std::vector<TexturedVertex> turned = DrawnTextured();
  EXPECT_FLOAT_EQ(turned[0].X, 11.5f);
  EXPECT_FLOAT_EQ(turned[1].X, 7.5f);
}

TEST_F(DeviceDrawTest, TheOnePieceFormIsNudgedNearARightAngle) {
  // A 3 x 3 graph turned by a hair at a whole centre: its left edge stands all but
  // straight, so the quad moves half a pixel left and up; at 45 degrees it does not.
  const int graph = MakePatternGraph(3, 3);
  const double hair = 0.001;
  ASSERT_EQ(DrawGraphRotated(10, 10, 1.0, hair, graph, 0, 0), 0);
  const std::vector<TexturedVertex> nudged = DrawnTextured();
  const float c = static_cast<float>(std::cos(hair)), s = static_cast<float>(std::sin(hair));
  EXPECT_FLOAT_EQ(nudged[0].X, 10.0f + c * -1.5f - s * -1.5f - 0.5f);
  EXPECT_FLOAT_EQ(nudged[0].Y, 10.0f + s * -1.5f + c * -1.5f - 0.5f);
  Rec().ClearCalls();
  ASSERT_EQ(DrawGraphRotated(10, 10, 1.0, 0.7853981633974483, graph, 0, 0), 0);
  const std::vector<TexturedVertex> turned = DrawnTextured();
  EXPECT_NEAR(turned[0].X, 10.0f, 1e-5f) << "the left-top corner turned onto the vertical through the centre";
}

TEST_F(DeviceDrawTest, FourCornersMakeTwoTrianglesForAParallelogramAndAGridOtherwise) {
  const int graph = MakePatternGraph(16, 16);
  ASSERT_EQ(DrawGraphFourCorner(10, 10, 30, 12, 8, 30, 28, 32, graph, 0), 0);
  const std::vector<TexturedVertex> v = DrawnTextured();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(Positions(v), (std::vector<std::pair<float, float>>{
                              {9.5f, 9.5f}, {29.5f, 11.5f}, {7.5f, 29.5f}, {27.5f, 31.5f}, {7.5f, 29.5f}, {29.5f, 11.5f}}));
  EXPECT_EQ(Count("DrawIndexedPrimitiveUP"), 0u);
  Rec().ClearCalls();
  ASSERT_EQ(DrawGraphFourCorner(10, 10, 30, 10, 10, 30, 50, 50, graph, 0), 0);
  const std::vector<gfx::RecordedCall> grids = Rec().CallsOf("DrawIndexedPrimitiveUP");
  ASSERT_EQ(grids.size(), 1u);
  EXPECT_EQ(grids[0].args, (std::vector<int64_t>{gfx::kPrimTriangleStrip, 0, 64, 122, gfx::kFmtIndex16, 28}));
}

TEST_F(DeviceDrawTest, TheFourCornerDrawAppliesABrightChangeMadeSinceItsTextureWasLastDrawn) {
  const int graph = MakePatternGraph(16, 16);
  ASSERT_EQ(DrawGraphAt(0, 0, graph, 0), 0);
  FlushVertexBatch();
  SetBrightRgb(255, 128, 128);
  ASSERT_EQ(DrawGraphFourCorner(10, 10, 30, 12, 8, 30, 28, 32, graph, 0), 0);
  const std::vector<TexturedVertex> v = DrawnTextured();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].Diffuse, 0xFFFF8080u);
  bool modulated = false;
  for (const gfx::RecordedCall& c : Rec().CallsOf("SetTextureStageState")) {
    if (c.args[0] == 0 && c.args[1] == gfx::kTssColorOp && c.args[2] == gfx::kTopModulate) modulated = true;
  }
  EXPECT_TRUE(modulated) << "stage 0 modulates the texture by the bright colour";
}

TEST_F(DeviceDrawTest, TheSameDrawAgainSendsNoDeviceStateButAChangeSinceIsSent) {
  const int graph = MakePatternGraph(16, 16);
  ASSERT_EQ(DrawGraphAt(0, 0, graph, 1), 0);
  Rec().ClearCalls();
  ASSERT_EQ(DrawGraphAt(20, 0, graph, 1), 0);
  EXPECT_TRUE(Rec().Calls().empty()) << Ops().front();
  // Changes between two such draws that the setters leave to the next draw: each reaches
  // the device before that draw's vertices are queued.
  struct Case {
    const char* what;
    void (*change)();
    const char* op;
    int64_t type, value;  // the state the change must send
  } cases[] = {
      {"bright", [] { SetBrightRgb(255, 128, 128); }, "SetTextureStageState", gfx::kTssColorOp, gfx::kTopModulate},
      {"blend mode", [] { SelectBlendMode(1, 128); }, "SetRenderState", gfx::kRsAlphaBlendEnable, 1},
      {"lighting", [] { SetLightingEnable(1); }, "SetRenderState", 137, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(DrawGraphAt(20, 0, graph, 1), 0);
    c.change();
    Rec().ClearCalls();
    ASSERT_EQ(DrawGraphAt(40, 0, graph, 1), 0);
    bool sent = false;
    for (const gfx::RecordedCall& call : Rec().CallsOf(c.op)) {
      const size_t at = c.op == std::string("SetRenderState") ? 0 : 1;
      if (call.args[at] == c.type && call.args[at + 1] == c.value) sent = true;
    }
    EXPECT_TRUE(sent);
  }
}

TEST_F(DeviceDrawTest, FilledBoxesAreOrderedAndCutAndOutlinesCoverEachPixelOnce) {
  const uint32_t red = ComposeColorValue(255, 0, 0);
  ASSERT_EQ(DrawFilledBox(20, 30, 10, 5, red), 0);
  const std::vector<ColorVertex> box = DrawnColor();
  EXPECT_EQ(Positions(box), (std::vector<std::pair<float, float>>{
                                {10, 5}, {20, 5}, {10, 30}, {20, 30}, {10, 30}, {20, 5}}));
  EXPECT_EQ(box[0].Diffuse, 0xFFFF0000u);
  Rec().ClearCalls();
  SetDrawClipRect(0, 0, 15, 480);
  ASSERT_EQ(DrawFilledBox(10, 5, 20, 30, red), 0);
  EXPECT_EQ(DrawnColor()[1].X, 15.0f);
  Rec().ClearCalls();
  EXPECT_EQ(DrawFilledBox(30, 5, 40, 30, red), 0);
  FlushVertexBatch();
  EXPECT_EQ(Count("DrawPrimitiveUP"), 0u) << "a box outside the clip rectangle appends nothing";
  SetDrawClipRect(0, 0, 640, 480);

  // The outline of (10, 10)-(20, 20), and the same box with one axis given backwards.
  const std::vector<std::pair<float, float>> outline{
      {10, 10}, {20, 10}, {10, 11}, {20, 11}, {10, 11}, {20, 10},  // row 10, x 10..19
      {19, 11}, {20, 11}, {19, 20}, {20, 20}, {19, 20}, {20, 11},  // column 19, y 11..19
      {10, 11}, {11, 11}, {10, 20}, {11, 20}, {10, 20}, {11, 11},  // column 10, y 11..19
      {11, 19}, {19, 19}, {11, 20}, {19, 20}, {11, 20}, {19, 19},  // row 19, x 11..18
  };
  for (const QzRect r : {QzRect{10, 10, 20, 20}, QzRect{20, 10, 10, 20}, QzRect{10, 20, 20, 10}}) {
    Rec().ClearCalls();
    ASSERT_EQ(DrawBoxOutline(r.left, r.top, r.right, r.bottom, red), 0);
    const std::vector<ColorVertex> v = DrawnColor();
    EXPECT_EQ(Positions(v), outline) << r.left << "," << r.top;
    for (const ColorVertex& x : v) EXPECT_EQ(x.Diffuse, 0xFFFF0000u);
  }
}

TEST_F(DeviceDrawTest, ShapeColoursAreScaledByTheBrightColourWithTheParameterAsAlpha) {
  struct Case {
    int br, bg, bb, mode, param;
    uint32_t diffuse;
  } cases[] = {
      {128, 255, 255, 0, 0, 0xFF80FF80u},
      {255, 255, 255, 1, 100, 0x64FFFF80u},
  };
  for (const Case& c : cases) {
    SetBrightRgb(c.br, c.bg, c.bb);
    SelectBlendMode(c.mode, c.param);
    Rec().ClearCalls();
    ASSERT_EQ(DrawTriangleShape(1, 1, 20, 4, 6, 18, ComposeColorValue(255, 255, 128), 1), 0);
    const std::vector<ColorVertex> v = DrawnColor();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].Diffuse, c.diffuse);
  }
  // The open triangle is a line list of its three edges.
  Rec().ClearCalls();
  ASSERT_EQ(DrawTriangleShape(1, 1, 20, 4, 6, 18, ComposeColorValue(0, 0, 255), 0), 0);
  const std::vector<ColorVertex> lines = DrawnColor();
  EXPECT_EQ(Positions(lines), (std::vector<std::pair<float, float>>{{1, 1}, {20, 4}, {20, 4}, {6, 18}, {6, 18}, {1, 1}}));
  EXPECT_EQ(Rec().CallsOf("DrawPrimitiveUP").back().args[0], gfx::kPrimLineList);
}

TEST_F(DeviceDrawTest, BatchLimitsAreReachedThroughTheDrawCalls) {
  const int graph = MakePatternGraph(4, 4);
  auto primitivesDrawn = [] {
    std::vector<int64_t> counts;
    for (const gfx::RecordedCall& c : Rec().CallsOf("DrawPrimitiveUP")) counts.push_back(c.args[1]);
    return counts;
  };
  // 389 quads hold 2334 textured vertices: the 390th reaches the 2340 of the buffer.
  for (int i = 0; i < 389; ++i) DrawGraphAt(i % 600, 0, graph, 0);
  EXPECT_TRUE(primitivesDrawn().empty());
  DrawGraphAt(0, 10, graph, 0);
  EXPECT_EQ(primitivesDrawn(), (std::vector<int64_t>{778}));
  FlushVertexBatch();
  Rec().ClearCalls();

  // Colour vertices: a 24-vertex outline goes in on top of 3201 pending (3225 exactly),
  // but not on top of 3204.
  const uint32_t white = ComposeColorValue(255, 255, 255);
  struct Case {
    int triangles;
    std::vector<int64_t> drawn;
  } cases[] = {{1067, {1075}}, {1068, {1068, 8}}};
  for (const Case& c : cases) {
    for (int i = 0; i < c.triangles; ++i) DrawTriangleShape(0, 0, 5, 0, 0, 5, white, 1);
    DrawBoxOutline(10, 10, 20, 20, white);
    FlushVertexBatch();
    EXPECT_EQ(primitivesDrawn(), c.drawn) << c.triangles;
    Rec().ClearCalls();
  }
}

class NoBlendOperationTest : public DeviceDrawTest {
 protected:
  gfx::RecordingOptions Options() override {
    gfx::RecordingOptions o;
    o.noBlendOperation = true;
    return o;
  }
};

TEST_F(NoBlendOperationTest, ModeThreeIsDrawnInTwoPassesAndLeavesItsSettings) {
  const int graph = MakePatternGraph(16, 16);
  SetBrightRgb(200, 100, 50);
  SelectBlendMode(3, 120);
  ASSERT_EQ(DrawGraphAt(30, 40, graph, 0), 0);
  FlushVertexBatch();
  EXPECT_EQ(g_drawState.BlendMode, 3);
  EXPECT_EQ(g_drawState.BlendParam, 120);
  EXPECT_EQ(g_drawState.BrightColor, 0xC86432u);
  // The white box, the image, the white box: the source blend of the inversion, then
  // the addition of mode 5.
  std::vector<int64_t> sourceBlends;
  for (const gfx::RecordedCall& c : Rec().CallsOf("SetRenderState")) {
    if (c.args[0] == gfx::kRsSrcBlend) sourceBlends.push_back(c.args[1]);
  }
  EXPECT_EQ(sourceBlends, (std::vector<int64_t>{10, 5, 10}));
  std::vector<int64_t> strides;
  for (const gfx::RecordedCall& c : Rec().CallsOf("DrawPrimitiveUP")) strides.push_back(c.args[2]);
  EXPECT_EQ(strides, (std::vector<int64_t>{20, 28, 20}));
  const std::vector<ColorVertex> box = DrawnColor();
  EXPECT_EQ(Positions(box), (std::vector<std::pair<float, float>>{
                                {30, 40}, {46, 40}, {30, 56}, {46, 56}, {30, 56}, {46, 40}}));
  EXPECT_EQ(box[0].Diffuse, 0xFFFFFFFFu) << "white at full strength, whatever the bright colour";
}

}  // namespace
