/*
 * Tests that each drawing entry point honours the library's state: it refuses before the start and
 * after the end, stays within the clip, places and mirrors pixels exactly, cleans up temporary
 * graphs, follows transparency and blend-image rules, and takes the device or software path.
 * EveryDraw gives one table of calls, so the lifecycle and empty-clip tests check every call the
 * same way. The tests build small pattern graphs through the LibraryDrawTest fixture, draw, and
 * compare screen pixels against Raw(PatternRgb(x, y)). A few tests change global settings directly
 * and restore them before returning.
 */
#include "media/graphics/draw_calls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/tests/draw_test_support.h"

namespace {

using drawtest::LibraryDrawTest;

// Pairs a call with a label for assertion messages; draw receives the graph handle, which the
// shape entries ignore.
struct NamedDraw {
  const char* name;
  std::function<int(int handle)> draw;
};

// Every draw call once, each reaching into the area 0..24 x 0..24.
const std::vector<NamedDraw>& EveryDraw() {
  // Built once as a function-local static, so each test that iterates it sees the same calls in
  // the same order; any new draw call added here is checked by both the lifecycle and empty-clip
  // tests.
  static const std::vector<NamedDraw> draws = {
      {"At", [](int h) { return DrawGraphAt(2, 3, h, 0); }},
      {"Stretched", [](int h) { return DrawGraphStretched(2, 3, 12, 9, h, 0); }},
      {"StretchedFloat", [](int h) { return DrawGraphStretchedFloat(2.5f, 3, 12, 9.5f, h, 0); }},
      {"Rotated", [](int h) { return DrawGraphRotated(10, 10, 1.5, 0.5, h, 0, 0); }},
      {"RotatedInt", [](int h) { return DrawGraphRotatedInt(10, 10, 1.0, 1.0, h, 1, 1); }},
      {"Mirrored", [](int h) { return DrawGraphMirrored(2, 3, h, 0); }},
      {"Part", [](int h) { return DrawGraphPart(2, 3, 1, 1, 2, 2, h, 0, 0); }},
      {"PartTurned", [](int h) { return DrawGraphPart(2, 3, 1, 1, 2, 2, h, 0, 1); }},
      {"PartStretched", [](int h) { return DrawGraphPartStretched(2, 3, 12, 9, 1, 0, 2, 2, h, 0); }},
      {"PartRotated", [](int h) { return DrawGraphPartRotated(10, 10, 1, 1, 2, 2, 2.0, 0.3, h, 0, 0); }},
      {"PartStretchedFloat", [](int h) { return DrawGraphPartStretchedFloat(2, 3, 12, 9, 0, 1, 3, 2, h, 0); }},
      {"FourCorner", [](int h) { return DrawGraphFourCorner(2, 2, 20, 4, 3, 15, 22, 20, h, 0); }},
      {"FilledBox", [](int) { return DrawFilledBox(1, 1, 9, 9, ComposeColorValue(255, 0, 0)); }},
      {"BoxOutline", [](int) { return DrawBoxOutline(1, 1, 9, 9, ComposeColorValue(255, 0, 0)); }},
      {"BoxShapeFilled", [](int) { return DrawBoxShape(1, 1, 9, 9, ComposeColorValue(0, 255, 0), 1); }},
      {"BoxShape", [](int) { return DrawBoxShape(1, 1, 9, 9, ComposeColorValue(0, 255, 0), 0); }},
      {"TriangleFilled", [](int) { return DrawTriangleShape(1, 1, 20, 4, 6, 18, ComposeColorValue(0, 0, 255), 1); }},
      {"Triangle", [](int) { return DrawTriangleShape(1, 1, 20, 4, 6, 18, ComposeColorValue(0, 0, 255), 0); }},
  };
  return draws;
}

// Uses the scripted fixture without LibraryDrawTest, so the test itself chooses when graphics or
// the whole library starts and ends.
class NotStartedTest : public qztest::ScriptedLibraryTest {};

TEST_F(NotStartedTest, DrawsAnswerMinusOneBeforeTheLibraryStartsAndAfterItEnds) {
  // Graphics alone running is not the library running.
  ASSERT_EQ(InitGraphicsSystem(), 0);
  // The graph made while only graphics runs must still be valid, so the -1 answers below come from
  // the library not running, not from a bad handle.
  const int graph = MakeBlankGraph(4, 4);
  ASSERT_NE(graph, -1);
  for (const NamedDraw& d : EveryDraw()) EXPECT_EQ(d.draw(graph), -1) << d.name << " before the start";
  EndGraphics();

  ASSERT_EQ(InitMediaLibrary(), 0);
  const int live = MakeBlankGraph(4, 4);
  // Each call must answer 0 here; the same table, same handle, then answers -1 once
  // EndMediaLibrary has run.
  for (const NamedDraw& d : EveryDraw()) EXPECT_EQ(d.draw(live), 0) << d.name << " while running";
  EndMediaLibrary();
  for (const NamedDraw& d : EveryDraw()) EXPECT_EQ(d.draw(live), -1) << d.name << " after the end";
}

TEST_F(LibraryDrawTest, AnEmptyClipRectangleAnswersZeroAndDrawsNothing) {
  const int graph = MakePatternGraph(4, 3);
  // One clip has zero width (left 5 = right 5), the other zero height (top 7 = bottom 7); both
  // must be treated as empty rather than refused.
  for (const QzRect clip : {QzRect{5, 0, 5, 480}, QzRect{0, 7, 640, 7}}) {
    SetDrawClipRect(clip.left, clip.top, clip.right, clip.bottom);
    const std::vector<uint32_t> before = Shot();
    for (const NamedDraw& d : EveryDraw()) EXPECT_EQ(d.draw(graph), 0) << d.name;
    EXPECT_EQ(Shot(), before);
  }
  // A part draw could leave a temporary graph behind; exactly one graph, the pattern, must remain
  // after all draws.
  EXPECT_EQ(GetGraphCount(), 1);
}

TEST_F(LibraryDrawTest, GraphsLandWhereTheCallPutsThemMirroredByReversedCorners) {
  const int graph = MakePatternGraph(4, 3);
  // P gives the raw pixel the pattern graph holds at source (x, y); each case's at maps an offset
  // inside the covered area back to a source pixel.
  auto P = [](int x, int y) { return Raw(PatternRgb(x, y)); };
  struct Case {
    const char* name;
    std::function<int()> draw;
    QzRect area;                            // what the draw covers
    std::function<uint32_t(int, int)> at;   // the pixel at an offset into the area
  };
  const Case cases[] = {
      {"at", [&] { return DrawGraphAt(10, 20, graph, 0); }, {10, 20, 14, 23}, P},
      {"stretched", [&] { return DrawGraphStretched(10, 20, 18, 26, graph, 0); }, {10, 20, 18, 26},
       [&](int x, int y) { return P(x / 2, y / 2); }},
      {"mirrored across", [&] { return DrawGraphStretched(14, 20, 10, 23, graph, 0); }, {10, 20, 14, 23},
       [&](int x, int y) { return P(3 - x, y); }},
      {"mirrored down", [&] { return DrawGraphStretched(10, 23, 14, 20, graph, 0); }, {10, 20, 14, 23},
       [&](int x, int y) { return P(x, 2 - y); }},
      {"mirror call", [&] { return DrawGraphMirrored(10, 20, graph, 0); }, {10, 20, 14, 23},
       [&](int x, int y) { return P(3 - x, y); }},
      {"stretched float", [&] { return DrawGraphStretchedFloat(10.9f, 20.9f, 14.9f, 23.9f, graph, 0); },
       {10, 20, 14, 23}, P},
      {"rotated by nothing", [&] { return DrawGraphRotated(12, 21, 1.0, 0.0, graph, 0, 0); }, {10, 20, 14, 23},
       [&](int x, int y) { return P(x, y); }},
  };
  // For each case the area plus a 2-pixel border is scanned: inside pixels must match at, border
  // pixels must stay 0, so an overrun by one pixel on any side fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDrawTarget(nullptr);
    ASSERT_EQ(c.draw(), 0);
    const QzRect around{c.area.left - 2, c.area.top - 2, c.area.right + 2, c.area.bottom + 2};
    for (int y = around.top; y < around.bottom; ++y) {
      for (int x = around.left; x < around.right; ++x) {
        const bool inside = x >= c.area.left && x < c.area.right && y >= c.area.top && y < c.area.bottom;
        // Example for "stretched": the 4x3 graph drawn to 10..18 x 20..26 doubles both ways, so
        // pixel (13, 21) is offset (3, 1) and shows P(1, 0).
        ASSERT_EQ(Pixel(x, y), inside ? c.at(x - c.area.left, y - c.area.top) : 0u) << x << "," << y;
      }
    }
  }
}

TEST_F(LibraryDrawTest, PartDrawsShowOnlyTheirRectangleInsideTheClipAndPutTheClipBack) {
  const int graph = MakePatternGraph(4, 3);
  auto P = [](int x, int y) { return Raw(PatternRgb(x, y)); };
  SetDrawClipRect(0, 0, 12, 480);
  // ClipRect and its float copy are captured after the clip is set so that each part draw can be
  // checked to leave both exactly as they were.
  const QzRect clip = g_drawState.ClipRect;
  const std::vector<float> clipF(std::begin(g_drawState.ClipRectF), std::end(g_drawState.ClipRectF));
  struct Case {
    const char* name;
    std::function<int()> draw;
    std::vector<uint32_t> rows;  // the pixels of 9..13 x 19..22
  };
  const uint32_t o = 0;
  const Case cases[] = {
      // Source columns 1 to 3 of rows 1 and 2 at (10, 20), cut by the clip at column 12.
      {"part", [&] { return DrawGraphPart(10, 20, 1, 1, 3, 2, graph, 0, 0); },
       {o, o, o, o, o, o, P(1, 1), P(2, 1), o, o, o, P(1, 2), P(2, 2), o, o}},
      {"part turned", [&] { return DrawGraphPart(10, 20, 1, 1, 3, 2, graph, 0, 1); },
       {o, o, o, o, o, o, P(3, 1), P(2, 1), o, o, o, P(3, 2), P(2, 2), o, o}},
      // Source columns 1 and 2 stretched to 8 x 4 and mirrored across, cut at column 12.
      {"part stretched mirrored", [&] { return DrawGraphPartStretched(18, 20, 10, 22, 1, 1, 2, 1, graph, 0); },
       {o, o, o, o, o, o, P(2, 1), P(2, 1), o, o, o, P(2, 1), P(2, 1), o, o}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDrawTarget(nullptr);
    EXPECT_EQ(c.draw(), 0);
    // Reads a 5x3 block starting one pixel left and above the draw origin, row by row, so the
    // leading o's check that nothing spills left or up.
    std::vector<uint32_t> rows = Pixels(QzRect{9, 19, 14, 22});
    EXPECT_EQ(rows, c.rows);
    // Compared byte for byte, so even a clip restored to equal-looking but different values fails.
    EXPECT_EQ(std::memcmp(&g_drawState.ClipRect, &clip, sizeof clip), 0);
    EXPECT_EQ(std::vector<float>(std::begin(g_drawState.ClipRectF), std::end(g_drawState.ClipRectF)), clipF);
  }
}

TEST_F(LibraryDrawTest, PartStretchedOfTheWholeGraphIsTheStretchedDrawAndAnEmptySourceDrawsNothing) {
  const int graph = MakePatternGraph(4, 3);
  ClearDrawTarget(nullptr);
  // Corners given as (30, 40) to (2, 4) reverse both axes, so this is a doubly mirrored stretch
  // that the whole-graph part draw must reproduce pixel for pixel.
  DrawGraphStretched(30, 40, 2, 4, graph, 0);
  const std::vector<uint32_t> whole = Shot();
  ClearDrawTarget(nullptr);
  EXPECT_EQ(DrawGraphPartStretched(30, 40, 2, 4, 0, 0, 4, 3, graph, 0), 0);
  EXPECT_EQ(Shot(), whole);

  // No scale can be had from an empty source: nothing is drawn and the clip is as it was.
  const QzRect clip = g_drawState.ClipRect;
  ClearDrawTarget(nullptr);
  const std::vector<uint32_t> blank = Shot();
  // Zero width, zero height and negative width: each must answer -1 without touching the screen or
  // the clip.
  for (const QzRect source : {QzRect{0, 0, 0, 3}, QzRect{1, 0, 3, 0}, QzRect{0, 0, -2, 3}}) {
    EXPECT_EQ(DrawGraphPartStretched(2, 4, 30, 40, source.left, source.top, source.right, source.bottom, graph, 0),
              -1);
  }
  EXPECT_EQ(Shot(), blank);
  EXPECT_EQ(std::memcmp(&g_drawState.ClipRect, &clip, sizeof clip), 0);
}

TEST_F(LibraryDrawTest, TemporaryGraphsOfPartDrawsAreGoneAfterwardsAndABadPartIsRefused) {
  const int graph = MakePatternGraph(8, 8);
  const int count = GetGraphCount();
  // Rotated and float-stretched part draws work through a temporary graph; the count comparison
  // below shows it is deleted before the call returns.
  EXPECT_EQ(DrawGraphPartRotated(20, 20, 2, 2, 4, 4, 2.0, 1.0, graph, 0, 0), 0);
  EXPECT_EQ(DrawGraphPartStretchedFloat(2, 2, 30.5f, 20, 1, 1, 6, 3, graph, 0), 0);
  EXPECT_EQ(GetGraphCount(), count);
  // A rectangle that makes no graph draws nothing and says so.
  ClearDrawTarget(nullptr);
  const std::vector<uint32_t> blank = Shot();
  // Source x 8 on an 8-wide graph leaves no pixels to copy; the next call has zero width, the one
  // after an invalid handle.
  EXPECT_EQ(DrawGraphPartRotated(20, 20, 8, 0, 4, 4, 1.0, 0.0, graph, 0, 0), -1);
  EXPECT_EQ(DrawGraphPartStretchedFloat(2, 2, 30, 20, 0, 0, 0, 3, graph, 0), -1);
  EXPECT_EQ(DrawGraphPartRotated(20, 20, 0, 0, 4, 4, 1.0, 0.0, graph + 1, 0, 0), -1);
  EXPECT_EQ(Shot(), blank);
  EXPECT_EQ(GetGraphCount(), count);
}

TEST_F(LibraryDrawTest, BoxOutlineTouchesOnlyItsEdgesAndTheFilledBoxItsInside) {
  const uint32_t red = ComposeColorValue(255, 0, 0);
  const uint32_t r = Raw(0xFF0000);
  for (const int fill : {0, 1}) {
    SCOPED_TRACE(fill);
    ClearDrawTarget(nullptr);
    // A box from (10, 10) to (20, 20) covers columns and rows 10 to 19: right and bottom are
    // exclusive, so the outline lies on 10 and 19.
    ASSERT_EQ(DrawBoxShape(10, 10, 20, 20, red, fill), 0);
    for (int y = 8; y < 22; ++y) {
      for (int x = 8; x < 22; ++x) {
        const bool inside = x >= 10 && x <= 19 && y >= 10 && y <= 19;
        const bool edge = inside && (x == 10 || x == 19 || y == 10 || y == 19);
        ASSERT_EQ(Pixel(x, y), (fill ? inside : edge) ? r : 0u) << x << "," << y;
      }
    }
  }
}

TEST_F(LibraryDrawTest, TransparentPixelsAndTheBlendImageAreHonoured) {
  SetTransparentColor(255, 0, 255);
  // Column 0 holds the transparent colour just set, column 1 plain green.
  const int graph = MakePatternGraph(2, 1, [](int x, int) { return x == 0 ? 0xFF00FFu : 0x00FF00u; });
  const uint32_t blue = ComposeColorValue(0, 0, 255);
  DrawFilledBox(0, 0, 8, 8, blue);
  // With the transparency flag 1, the blue box shows through column 0; with flag 0 below, the
  // magenta pixel is copied as it is.
  EXPECT_EQ(DrawGraphAt(2, 2, graph, 1), 0);
  EXPECT_EQ(Pixels(QzRect{2, 2, 4, 3}), (std::vector<uint32_t>{Raw(0x0000FF), Raw(0x00FF00)}));
  EXPECT_EQ(DrawGraphAt(2, 3, graph, 0), 0);
  EXPECT_EQ(Pixels(QzRect{2, 3, 4, 4}), (std::vector<uint32_t>{Raw(0xFF00FF), Raw(0x00FF00)}));

  // A blend image smaller than the graph refuses the draw; a bad handle is refused too.
  const int small = MakeBlankGraph(1, 1);
  const int big = MakePatternGraph(4, 4);
  // A 1x1 blend image cannot cover the 4x4 graph, so both draws that follow must refuse and leave
  // the screen as captured.
  ASSERT_EQ(SetBlendImage(small, 128, 0), 0);
  const std::vector<uint32_t> before = Shot();
  EXPECT_EQ(DrawGraphAt(10, 10, big, 0), -1);
  EXPECT_EQ(DrawGraphStretched(10, 10, 30, 30, big, 0), -1);
  EXPECT_EQ(Shot(), before);
  // Clears the blend image so that the handle checks below fail only because of their handles.
  SetBlendImage(-1, 0, 0);
  EXPECT_EQ(DrawGraphAt(10, 10, big + 1, 0), -1);
  EXPECT_EQ(DrawGraphAt(10, 10, -1, 0), -1);
  EXPECT_EQ(DrawGraphMirrored(10, 10, -1, 0), -1);
  EXPECT_EQ(DrawGraphPart(10, 10, 0, 0, 1, 1, -1, 0, 0), -1);
  EXPECT_EQ(DrawGraphPartStretched(10, 10, 20, 20, 0, 0, 1, 1, -1, 0), -1);
}

TEST_F(LibraryDrawTest, TheGraphsOriginalChoosesThePathOfAGraphAndTheLibrarysPathThatOfAShape) {
  // A graph whose picture is held as device textures goes to the device, which is not
  // there; so do the shapes while the library draws through the device.
  const int graph = MakePatternGraph(4, 4);
  // The record's Original holds the request flags that decide whether the picture is kept as
  // device textures.
  GraphOriginal* original = LookupGraphRecord(graph)->Original;
  const std::vector<uint32_t> before = Shot();
  original->Request.DeviceTextures = 1;
  EXPECT_EQ(DrawGraphAt(2, 2, graph, 0), -1);
  EXPECT_EQ(DrawGraphRotated(8, 8, 1.0, 0.0, graph, 0, 0), -1);
  EXPECT_EQ(DrawGraphFourCorner(0, 0, 4, 0, 0, 4, 4, 4, graph, 0), -1);
  original->Request.DeviceTextures = 0;
  // Setting the rendering path sends shapes to the device, which is absent here, while a graph
  // kept in software is still drawn in software.
  g_screenSettings.RenderingPathInUse = 1;
  EXPECT_EQ(DrawFilledBox(0, 0, 4, 4, 0), -1);
  EXPECT_EQ(DrawTriangleShape(0, 0, 4, 0, 0, 4, 0, 1), -1);
  EXPECT_EQ(DrawGraphAt(2, 2, graph, 0), 0);  // a software picture still draws in software
  g_screenSettings.RenderingPathInUse = 0;
  // Only the software DrawGraphAt above can have changed the screen, so a difference proves it
  // drew.
  EXPECT_NE(Shot(), before);
}

TEST(PixelFormatForGraphFlagsTest, FlagsChooseTheKindsFormat) {
  struct Case {
    int alpha, alphaTest, is32, target;
    int bits;
    uint32_t red, alphaMask;
  };
  // Each row gives the four flags and the expected bits per pixel, red mask and alpha mask; with
  // is32 0 the result is 16-bit, except alpha on a render target, which is 32-bit.
  const Case cases[] = {
      {0, 0, 0, 0, 16, 0xF800, 0},          {0, 0, 1, 0, 32, 0xFF0000, 0},
      {1, 0, 0, 0, 16, 0xF00, 0xF000},      {1, 0, 1, 0, 32, 0xFF0000, 0xFF000000},
      {0, 1, 0, 0, 16, 0x7C00, 0x8000},     {0, 1, 1, 0, 32, 0xFF0000, 0xFF000000},
      {0, 0, 0, 1, 16, 0xF800, 0},          {0, 0, 1, 1, 32, 0xFF0000, 0},
      {1, 0, 0, 1, 32, 0xFF0000, 0xFF000000},  // a render target with alpha is 32-bit
  };
  for (const Case& c : cases) {
    const PixelFormatDesc* f = PixelFormatForGraphFlags(c.alpha, c.alphaTest, c.is32, c.target);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->BitsPerPixel, c.bits);
    EXPECT_EQ(f->RedMask, c.red);
    EXPECT_EQ(f->AlphaMask, c.alphaMask);
  }
}

}  // namespace

namespace {

// Runs without a fixture and so saves and restores both global settings itself; at depth 8 the
// call still answers 0 but keeps the old colour, while at depth 16 it stores the components packed
// as 0x010203.
TEST(TransparentColorTest, AnEightBitScreenKeepsTheColourAsItWas) {
  const ScreenSettings saved = g_screenSettings;
  const uint32_t before = g_graphSettings.TransparentColor;
  g_screenSettings.ColorDepth = 8;
  EXPECT_EQ(SetTransparentColor(1, 2, 3), 0);
  EXPECT_EQ(g_graphSettings.TransparentColor, before);
  g_screenSettings.ColorDepth = 16;
  EXPECT_EQ(SetTransparentColor(1, 2, 3), 0);
  EXPECT_EQ(g_graphSettings.TransparentColor, 0x010203u);
  g_graphSettings.TransparentColor = before;
  g_screenSettings = saved;
}

}  // namespace
