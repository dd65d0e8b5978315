// The screen side of the draw state: colour values of the screen format, the screen and
// graph size queries, the rendering-path choice and the display-mode list.

#include <cstring>
#include <vector>

#include "media/core/library_state.h"
#include "media/graphics/tests/draw_state_fixture.h"
#include "media/platform/window_backend.h"

namespace {

using drawtest::DrawStateTest;

// R5G6B5 on a 16-bit screen (the low bits of each channel dropped), 0xFFRRGGBB otherwise;
// splitting widens each channel back to 0..255 as value x 255 / (2^width - 1).
TEST_F(DrawStateTest, ColourValuesFollowTheScreenDepth) {
  struct Case {
    int depth;
    int red, green, blue;
    uint32_t value;
    int splitRed, splitGreen, splitBlue;
  };
  const Case cases[] = {
      {16, 255, 255, 255, 0xFFFF, 255, 255, 255},
      {16, 255, 0, 0, 0xF800, 255, 0, 0},
      {16, 0, 255, 0, 0x07E0, 0, 255, 0},
      {16, 0x12, 0x34, 0x56, (2u << 11) | (13u << 5) | 10u, 2 * 255 / 31, 13 * 255 / 63, 10 * 255 / 31},
      {16, 7, 3, 7, 0x0000, 0, 0, 0},
      {0, 255, 0, 0, 0xF800, 255, 0, 0},  // no depth yet counts as 16 bits
      {32, 255, 255, 255, 0xFFFFFFFF, 255, 255, 255},
      {32, 255, 0, 0, 0xFFFF0000, 255, 0, 0},
      {32, 0x12, 0x34, 0x56, 0xFF123456, 0x12, 0x34, 0x56},
      {32, 0, 0, 0, 0xFF000000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << ": " << c.red << " " << c.green << " " << c.blue);
    SetScreen(640, 480, c.depth);
    EXPECT_EQ(ComposeColorValue(c.red, c.green, c.blue), c.value);
    int r = -1, g = -1, b = -1;
    EXPECT_EQ(SplitColorValue(c.value, &r, &g, &b), 0);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({c.splitRed, c.splitGreen, c.splitBlue}));
  }
  EXPECT_EQ(SplitColorValue(0xFFFF, nullptr, nullptr, nullptr), 0);
}

TEST_F(DrawStateTest, ScreenQueriesReportTheStoredOrReducedScreen) {
  struct Case {
    int width, height, depth, doubled, doubling;
    int stateWidth, stateHeight, defaultedWidth, defaultedHeight, colorDepth;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 640, 480, 16},            // before graphics start
      {800, 600, 32, 0, 0, 800, 600, 800, 600, 32},
      {640, 480, 16, 1, 0, 320, 240, 640, 480, 16},   // a 320x240 screen shown doubled
      {640, 480, 16, 0, 1, 320, 240, 640, 480, 16},
      {0, 600, 16, 0, 0, 0, 600, 640, 600, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " " << c.doubled << c.doubling);
    SetScreen(c.width, c.height, c.depth);
    SetDoubled320x240Mode(c.doubled);
    SetPixelDoublingFlag(c.doubling);
    int w = -1, h = -1, d = -1;
    EXPECT_EQ(QueryScreenState(&w, &h, &d), 0);
    EXPECT_EQ(std::vector<int>({w, h, d}), std::vector<int>({c.stateWidth, c.stateHeight, c.depth}));
    EXPECT_EQ(QueryScreenSizeDefaulted(&w, &h), 0);
    EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({c.defaultedWidth, c.defaultedHeight}));
    EXPECT_EQ(QueryColorDepth(), c.colorDepth);
  }
  EXPECT_EQ(QueryScreenState(nullptr, nullptr, nullptr), 0);
  SetDoubled320x240Mode(0);
  SetPixelDoublingFlag(0);
}

// -2 and -4 are the screen, a live graph its own size; other screens and dead handles
// are no graphs. The draw-target size takes every special screen as the screen.
TEST_F(DrawStateTest, GraphExtentAndDrawTargetSize) {
  const int graph = MakeBlankGraph(30, 20);
  const int dead = MakeBlankGraph(5, 5);
  DeleteGraphHandle(dead);
  struct Case {
    int handle;
    int extentResult, targetResult, width, height;
  };
  const Case cases[] = {{-2, 0, 0, 640, 480}, {-4, 0, 0, 640, 480},  {-3, -1, 0, 640, 480}, {-5, -1, 0, 640, 480},
                        {graph, 0, 0, 30, 20}, {dead, -1, -1, 0, 0}, {-1, -1, -1, 0, 0},    {-6, -1, -1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handle);
    int w = 0, h = 0;
    EXPECT_EQ(QueryGraphExtent(c.handle, &w, &h), c.extentResult);
    if (c.extentResult == 0) {
      EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({c.width, c.height}));
    }
    w = h = 0;
    EXPECT_EQ(QueryDrawTargetSize(c.handle, &w, &h), c.targetResult);
    EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({c.width, c.height}));
    EXPECT_EQ(IsGraphHandleValid(c.handle), c.handle == graph ? 1 : 0);
  }
  EXPECT_EQ(QueryGraphExtent(graph, nullptr, nullptr), 0);
}

TEST_F(DrawStateTest, RenderingPathCanOnlyBeChosenBeforeInit) {
  const int savedInitialised = g_libInitialised;
  g_libInitialised = 0;
  EXPECT_EQ(IsDeviceRenderingAllowed(), 1);
  EXPECT_EQ(SelectRenderingPath(0), 0);
  EXPECT_EQ(IsDeviceRenderingAllowed(), 0);
  EXPECT_EQ(SelectRenderingPath(5), 0);
  EXPECT_EQ(IsDeviceRenderingAllowed(), 1);
  g_libInitialised = 1;
  EXPECT_EQ(SelectRenderingPath(0), -1);
  EXPECT_EQ(IsDeviceRenderingAllowed(), 1);
  g_libInitialised = savedInitialised;
  EXPECT_EQ(GetRenderingPathInUse(), 0);
  // The vertical-blank clock answers while graphics runs, on the software path too.
  EXPECT_NE(GetDirectDrawObject(), nullptr);
}

// The list keeps the modes of 16 bits or more, is built on the first query and stays as
// it is until it is built again.
TEST_F(DrawStateTest, DisplayModeListKeepsModesOfSixteenBitsOrMore) {
  plat::ScriptedWindowBackend& backend = plat::UseScriptedWindowBackend();
  backend.Reset();
  backend.SetModes({{320, 200, 8, 70}, {640, 480, 16, 60}, {640, 480, 32, 75}, {800, 600, 15, 60}, {1024, 768, 32, 0}});
  FreeDisplayModeList();

  ASSERT_EQ(CountDisplayModes(), 3);
  struct Case {
    int index;
    std::vector<int> entry;
  };
  const Case cases[] = {{0, {640, 480, 16, 60}}, {1, {640, 480, 32, 75}},  {2, {1024, 768, 32, 0}},
                        {3, {-1, -1, -1, -1}},   {-1, {-1, -1, -1, -1}}, {1 << 30, {-1, -1, -1, -1}}};
  for (const Case& c : cases) {
    int entry[4] = {7, 7, 7, 7};
    EXPECT_EQ(GetDisplayModeEntry(c.index, entry), entry);
    EXPECT_EQ(std::vector<int>(entry, entry + 4), c.entry) << c.index;
  }
  EXPECT_EQ(IsDisplayModeListed(640, 480, 32), 1);
  EXPECT_EQ(IsDisplayModeListed(1024, 768, 32), 1);  // the refresh rate is not compared
  EXPECT_EQ(IsDisplayModeListed(1024, 768, 16), 0);
  EXPECT_EQ(IsDisplayModeListed(320, 200, 8), 0);

  backend.SetModes({{1280, 1024, 32, 60}});
  EXPECT_EQ(CountDisplayModes(), 3);
  BuildDisplayModeList();
  EXPECT_EQ(CountDisplayModes(), 1);
  backend.SetModes({});
  FreeDisplayModeList();
  EXPECT_EQ(CountDisplayModes(), 0);
  int entry[4];
  EXPECT_EQ(GetDisplayModeEntry(0, entry)[0], -1);

  backend.Reset();
  FreeDisplayModeList();
}

struct MovieParams {
  void* pointers[20];
  int32_t words[75];
  char name[100];
};

TEST(DrawStateHelpers, ParamBlockIsZeroFilledWhole) {
  MovieParams block;
  std::memset(&block, 0xAB, sizeof block);
  EXPECT_EQ(ResetParamBlock(&block), &block);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&block);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + sizeof block), std::vector<unsigned char>(sizeof block, 0));

  float v[4];
  EXPECT_EQ(MakeVector4(v, 1.0f, -2.0f, 3.5f, 0.0f), v);
  EXPECT_EQ(std::vector<float>(v, v + 4), std::vector<float>({1.0f, -2.0f, 3.5f, 0.0f}));
  EXPECT_EQ(ReturnZero(), 0);
}

}  // namespace
