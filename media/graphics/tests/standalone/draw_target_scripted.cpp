/*
 * Tests draw-target selection, the clip and camera kept with each target, and how the screen image
 * reaches the scripted window through present. SetDrawTarget picks which raster image drawing,
 * clearing and reading use; it refuses handles that are not render targets or no longer exist, and
 * resets the clip only when the target size changes. The present tests compare the window
 * backend's client pixels with the screen image, converted through ScreenPixelToRgb, at depths 16
 * and 32, with window scaling, with a doubled full screen, and with empty rectangles. The later
 * tests drive the manual clock to check present failure logging, vertical-blank pacing and the
 * timer that presents the front screen.
 */
#include "media/graphics/draw_target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "media/core/lifecycle.h"
#include "media/core/window.h"
#include "media/graphics/camera3d.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/tests/draw_test_support.h"
#include "media/platform/clock.h"
#include "media/platform/screen_present.h"
#include "media/raster/soft_draw.h"

namespace {

using drawtest::LibraryDrawTest;

// Compares the four edges field by field, so tests can assert clip rectangles without relying on
// byte layout.
bool SameRect(const QzRect& a, const QzRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The screen image as the window shows it: every pixel widened to 0x00RRGGBB.
std::vector<uint32_t> ScreenAsShown() {
  // Kind 0 is read as 5-6-5 and any other kind as X8R8G8B8; each pixel's BytesPerPixel bytes are
  // copied from its row (Pitch bytes apart) into v before conversion.
  const RasterImgView& s = g_screenRasterImg;
  const auto format = s.Block->Kind == 0 ? plat::ScreenPixelFormat::kR5G6B5 : plat::ScreenPixelFormat::kX8R8G8B8;
  const int bytes = s.Block->Format->BytesPerPixel;
  std::vector<uint32_t> out;
  for (int y = 0; y < s.Height; ++y) {
    for (int x = 0; x < s.Width; ++x) {
      uint32_t v = 0;
      std::memcpy(&v, s.Pixels + s.Block->Pitch * y + bytes * x, bytes);
      out.push_back(plat::ScreenPixelToRgb(format, v));
    }
  }
  return out;
}

std::vector<uint32_t> ClientRgb(const plat::ScriptedWindowBackend::NativeWindow* w) {
  std::vector<uint32_t> out;
  // The top byte of client pixels is masked off so only the colour is compared with ScreenAsShown.
  for (uint32_t v : w->clientPixels) out.push_back(v & 0xFFFFFFu);
  return out;
}

TEST_F(LibraryDrawTest, TargetsThatAreNotRenderTargetsOrNotThereAreRefused) {
  const int graph = MakePatternGraph(8, 8);
  // A graph whose request says it is not a render target is refused, then the flag is set back so
  // the same graph serves as a valid target below.
  LookupGraphRecord(graph)->Original->Request.RenderTarget = 0;
  EXPECT_EQ(SetDrawTarget(graph), -1);
  LookupGraphRecord(graph)->Original->Request.RenderTarget = 1;
  const int gone = MakeBlankGraph(2, 2);
  DeleteGraphHandle(gone);
  // After each refusal the target stays the screen (-2) and software drawing still goes to the
  // screen raster image.
  for (const int target : {-1, -6, 0, gone}) EXPECT_EQ(SetDrawTarget(target), -1) << target;
  EXPECT_EQ(GetDrawTarget(), -2);
  EXPECT_EQ(g_drawState.SoftDrawTargetImage, &g_screenRasterImg);

  // -3, -5 and -2 all select the screen image; only the graph selects its own RasterView.
  for (const int target : {-3, -5, graph, -2}) {
    ASSERT_EQ(SetDrawTarget(target), 0) << target;
    EXPECT_EQ(GetDrawTarget(), target);
    EXPECT_EQ(g_drawState.SoftDrawTargetImage,
              target == graph ? &LookupGraphRecord(graph)->RasterView : &g_screenRasterImg);
  }
}

TEST_F(LibraryDrawTest, TheClipRectangleIsResetOnlyWhenTheTargetChangesSize) {
  const int a = MakeBlankGraph(256, 256), b = MakeBlankGraph(256, 256);
  SetDrawClipRect(5, 5, 50, 50);
  // -3 has the screen's 640x480 size, so the clip set just before survives.
  ASSERT_EQ(SetDrawTarget(-3), 0);  // the screen's size again
  EXPECT_TRUE(SameRect(g_drawState.ClipRect, QzRect{5, 5, 50, 50}));
  ASSERT_EQ(SetDrawTarget(a), 0);
  EXPECT_TRUE(SameRect(g_drawState.ClipRect, QzRect{0, 0, 256, 256}));
  SetDrawClipRect(1, 2, 3, 4);
  // Switching between two 256x256 graphs keeps the clip 1,2,3,4, because only a change of size
  // resets it.
  ASSERT_EQ(SetDrawTarget(b), 0);
  EXPECT_TRUE(SameRect(g_drawState.ClipRect, QzRect{1, 2, 3, 4}));
  // A target that was deleted counts as another size.
  DeleteGraphHandle(b);
  ASSERT_EQ(SetDrawTarget(a), 0);
  EXPECT_TRUE(SameRect(g_drawState.ClipRect, QzRect{0, 0, 256, 256}));
  ASSERT_EQ(SetDrawTarget(-2), 0);
  EXPECT_TRUE(SameRect(g_drawState.ClipRect, QzRect{0, 0, 640, 480}));
}

TEST_F(LibraryDrawTest, DrawingClearingAndReadingGoToTheTargetGraph) {
  const int target = MakeBlankGraph(16, 8);
  ASSERT_EQ(SetDrawTarget(target), 0);
  ClearDrawTarget(nullptr);
  DrawFilledBox(2, 2, 6, 4, ComposeColorValue(255, 0, 0));
  EXPECT_EQ(Pixel(2, 2), Raw(0xFF0000));
  // The box's right and bottom edges are exclusive, so (6, 4) stays clear.
  EXPECT_EQ(Pixel(6, 4), 0u);
  ASSERT_EQ(SetDrawTarget(-2), 0);
  EXPECT_EQ(Pixel(2, 2), 0u);  // the screen was not touched

  // A target that is deleted takes nothing (the screen least of all) until another
  // target is chosen.
  DrawFilledBox(0, 0, 1, 1, ComposeColorValue(0, 255, 0));
  SetDrawTarget(target);
  DeleteGraphHandle(target);
  // With a deleted target, draws and clears still answer 0 but go nowhere, and locking the back
  // buffer is refused.
  EXPECT_EQ(DrawFilledBox(0, 0, 4, 4, ComposeColorValue(255, 0, 0)), 0);
  EXPECT_EQ(ClearDrawTarget(nullptr), 0);
  BaseImage image{};
  const QzRect one{0, 0, 1, 1};
  EXPECT_EQ(LockBackBuffer(&one, &image), -1);
  ASSERT_EQ(SetDrawTarget(-2), 0);
  // The green pixel drawn before the target was chosen is still there, so nothing went to the
  // screen meanwhile.
  EXPECT_EQ(Pixel(0, 0), Raw(0x00FF00));
}

TEST_F(LibraryDrawTest, TheTwoDimensionalCameraPutsPointsOfTheFlatPlaneOnTheirPixels) {
  const int graph = MakeBlankGraph(256, 128);
  struct Target {
    int handle, width, height;
  };
  for (const Target t : {Target{-2, 640, 480}, Target{graph, 256, 128}}) {
    ASSERT_EQ(SetDrawTarget(t.handle), 0);
    // The combined matrix is read as column-major, with m[12..15] holding the translation and w
    // column; a point on z = 0 must map back to its own pixel, even outside the target.
    UpdateCombinedTransform();
    const float* m = g_camera.Combined.m;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1.0, 1.0}, {100.0, 37.0}, {double(t.width), double(t.height)},
                               {double(t.width) - 1, 2.0}, {-40.0, 900.0}}) {
      SCOPED_TRACE(testing::Message() << t.width << "x" << t.height << " at " << x << "," << y);
      const double w = x * m[3] + y * m[7] + m[15];
      EXPECT_NEAR((x * m[0] + y * m[4] + m[12]) / w, x, 0.01);
      EXPECT_NEAR((x * m[1] + y * m[5] + m[13]) / w, y, 0.01);
    }
    // Further along z lies further away: nearer the middle of the target.
    const double x = 0.0, y = 0.0, z = 500.0;
    const double w = x * m[3] + y * m[7] + z * m[11] + m[15];
    // A point further along z projects toward the centre, so origin (0, 0) moves to positive x and
    // y.
    EXPECT_GT((x * m[0] + y * m[4] + z * m[8] + m[12]) / w, 0.5);
    EXPECT_GT((x * m[1] + y * m[5] + z * m[9] + m[13]) / w, 0.5);
    // For a 480-high target d = 240 / 0.57735 ≈ 415.7, giving Near ≈ 41.6 and Far ≈ 20415.7.
    const float d = static_cast<float>(t.height / 2) / 0.5773502588272095f;
    EXPECT_FLOAT_EQ(g_camera.Near, d * 0.1f);
    EXPECT_FLOAT_EQ(g_camera.Far, d + 20000.0f);
  }
}

TEST_F(LibraryDrawTest, ClearWritesTheBackgroundWithoutBlendingOverTheRectangleOrAll) {
  const uint32_t white = ComposeColorValue(255, 255, 255);
  // An additive-looking blend mode is active while clearing, so a clear that blended would leave
  // the white showing.
  SelectBlendMode(1, 100);
  struct Case {
    const char* name;
    const QzRect* rect;
    QzRect cleared;
  };
  const QzRect part{10, 10, 20, 15}, leftOut{-1, 10, 20, 15}, topOut{10, -1, 20, 15};
  // A rectangle whose left or top is -1 clears the whole target, not a clipped part of it.
  const Case cases[] = {{"all", nullptr, {0, 0, 640, 480}},
                        {"part", &part, part},
                        {"left -1 clears all", &leftOut, {0, 0, 640, 480}},
                        {"top -1 clears all", &topOut, {0, 0, 640, 480}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectBlendMode(0, 0);
    DrawFilledBox(0, 0, 640, 480, white);
    SelectBlendMode(1, 100);
    EXPECT_EQ(ClearDrawTarget(c.rect), 0);
    // (20, 14) and (19, 15) lie just past the part's exclusive right and bottom edges and must
    // stay white.
    for (const auto& [x, y] : {std::pair{0, 0}, {10, 10}, {19, 14}, {20, 14}, {19, 15}, {639, 479}}) {
      const bool cleared = x >= c.cleared.left && x < c.cleared.right && y >= c.cleared.top && y < c.cleared.bottom;
      EXPECT_EQ(Pixel(x, y), cleared ? 0u : Raw(0xFFFFFF)) << x << "," << y;
    }
  }
}

TEST_F(LibraryDrawTest, FillGraphColorFillsTheWholeGraphWhateverTheClip) {
  const int graph = MakeBlankGraph(40, 20);
  SetDrawClipRect(0, 0, 10, 10);
  // Components are clamped: 300 becomes 255 and -5 becomes 0, giving 0xFF0080; the clip 0..10 does
  // not limit the fill.
  EXPECT_EQ(FillGraphColor(graph, 300, -5, 128, 77), 0);
  SetDrawTarget(graph);
  const std::vector<uint32_t> pixels = Shot();
  EXPECT_EQ(pixels, std::vector<uint32_t>(40 * 20, Raw(0xFF0080)));
  EXPECT_EQ(FillGraphColor(graph + 1, 0, 0, 0, 0), -1);
}

class PresentTest : public LibraryDrawTest, public ::testing::WithParamInterface<int> {
 protected:
  // The parameter chooses the screen depth the fixture starts the library with: 16 or 32.
  int Depth() override { return GetParam(); }
};

TEST_P(PresentTest, ThePresentShowsTheScreenImageInTheClientArea) {
  const int graph = MakePatternGraph(32, 32);
  // Twenty overlapping stretched draws give a varied image, so a present that dropped or shifted
  // pixels would show.
  for (int i = 0; i < 20; ++i) DrawGraphStretched(i * 30, i * 20, i * 30 + 40 + i, i * 20 + 33, graph, 0);
  DrawFilledBox(600, 0, 640, 480, ComposeColorValue(255, 255, 255));
  DrawFilledBox(0, 470, 640, 480, ComposeColorValue(31 << 3, 63 << 2, 31 << 3));
  const int presents = MainNative()->presents;
  ASSERT_EQ(PresentWholeScreen(), 0);
  EXPECT_EQ(MainNative()->presents, presents + 1);
  EXPECT_EQ(MainNative()->clientWidth, 640);
  EXPECT_EQ(MainNative()->clientHeight, 480);
  // Every client pixel must equal the screen image converted for display, pixel for pixel, at the
  // screen's own size.
  EXPECT_EQ(ClientRgb(MainNative()), ScreenAsShown());
  EXPECT_EQ(MainNative()->clientPixels[639] & 0xFFFFFFu, 0xFFFFFFu);  // white stays white
}

// The paint of a window validated before it came presents a rectangle without area: the
// window shows again what it was last presented, not the next frame begun since; a
// rectangle with area presents the screen image as it is.
TEST_P(PresentTest, ARectangleWithoutAreaShowsAgainWhatWasLastPresented) {
  DrawFilledBox(0, 0, 640, 480, ComposeColorValue(255, 0, 0));
  ASSERT_EQ(PresentWholeScreen(), 0);
  const std::vector<uint32_t> presented = ClientRgb(MainNative());
  ASSERT_EQ(presented, std::vector<uint32_t>(640 * 480, 0xFF0000u));
  ClearDrawTarget(nullptr);
  // Each empty rectangle still counts as a present, but the client keeps the red frame, not the
  // cleared screen image.
  for (const QzRect& none : {QzRect{0, 0, 0, 0}, QzRect{10, 10, 10, 20}, QzRect{5, 8, 20, 8}}) {
    const int presents = MainNative()->presents;
    EXPECT_EQ(PresentScreen(&none), 0);
    EXPECT_EQ(MainNative()->presents, presents + 1) << "the window is shown";
    EXPECT_EQ(ClientRgb(MainNative()), presented);
  }
  const QzRect part{0, 0, 10, 10};
  EXPECT_EQ(PresentScreen(&part), 0);
  EXPECT_EQ(ClientRgb(MainNative()), ScreenAsShown());
  EXPECT_NE(ClientRgb(MainNative()), presented);
}

INSTANTIATE_TEST_SUITE_P(Depths, PresentTest, ::testing::Values(16, 32));

class ScaledWindowTest : public LibraryDrawTest {
 protected:
  void SetUp() override {
    // The scale is set before the library starts so the window is created scaled, and reset after
    // teardown so later tests start unscaled.
    SetWindowScale(2.0, 1.5);
    LibraryDrawTest::SetUp();
  }
  void TearDown() override {
    LibraryDrawTest::TearDown();
    SetWindowScale(1.0, 1.0);
  }
};

TEST_F(ScaledWindowTest, TheWindowScaleStretchesThePresent) {
  DrawFilledBox(1, 1, 2, 2, ComposeColorValue(255, 0, 0));
  DrawFilledBox(639, 479, 640, 480, ComposeColorValue(0, 0, 255));
  ASSERT_EQ(PresentScreen(nullptr), 0);
  const auto* w = MainNative();
  ASSERT_EQ(w->clientWidth, 1280);
  ASSERT_EQ(w->clientHeight, 720);
  auto at = [&](int x, int y) { return w->clientPixels[static_cast<size_t>(y) * 1280 + x] & 0xFFFFFFu; };
  // Column x shows screen column x / 2; row y shows screen row y x 2 / 3.
  EXPECT_EQ(at(1, 1), 0u);
  // Screen pixel (1, 1) fills client columns 2 to 3 and row 2, since 2 * 2 / 3 = 1 but 3 * 2 / 3 =
  // 2.
  EXPECT_EQ(at(2, 2), 0xFF0000u);
  EXPECT_EQ(at(3, 2), 0xFF0000u);
  EXPECT_EQ(at(2, 3), 0u);
  EXPECT_EQ(at(4, 2), 0u);
  // Client (1278, 719) maps to screen (639, 479) because 719 * 2 / 3 rounds down to 479.
  EXPECT_EQ(at(1278, 719), 0x0000FFu);
  EXPECT_EQ(at(1277, 718), 0u);
}

class DoubledFullScreenTest : public LibraryDrawTest {
 protected:
  void SetUp() override {
    qztest::ScriptedLibraryTest::SetUp();
    // Window mode off with a 320x240 request gives a full screen shown at twice its size in a
    // 640x480 client.
    SetWindowModeFlag(0);
    SetWantedScreenSize(320, 240);
    ASSERT_EQ(InitMediaLibrary(), 0) << plat::Cp932ToUtf8Lossy(Log());
    ASSERT_EQ(SetDrawTarget(-2), 0);
  }
};

TEST_F(DoubledFullScreenTest, A320By240ScreenIsShownDoubled) {
  int width = 0, height = 0;
  QueryScreenState(&width, &height, nullptr);
  ASSERT_EQ(width, 320);
  ASSERT_EQ(height, 240);
  DrawFilledBox(319, 239, 320, 240, ComposeColorValue(255, 0, 0));
  DrawFilledBox(320, 0, 640, 480, ComposeColorValue(0, 255, 0));  // off the shown part
  ASSERT_EQ(PresentScreen(nullptr), 0);
  const auto* w = MainNative();
  ASSERT_EQ(w->clientWidth, 640);
  ASSERT_EQ(w->clientHeight, 480);
  auto at = [&](int x, int y) { return w->clientPixels[static_cast<size_t>(y) * 640 + x] & 0xFFFFFFu; };
  // The single red screen pixel (319, 239) becomes the 2x2 block at client 638..639 x 478..479.
  for (const auto& [x, y] : {std::pair{638, 478}, {639, 478}, {638, 479}, {639, 479}}) EXPECT_EQ(at(x, y), 0xFF0000u);
  EXPECT_EQ(at(637, 478), 0u);
  EXPECT_EQ(at(638, 477), 0u);
}

TEST_F(LibraryDrawTest, APresentThatCannotReachTheWindowFailsAndIsLoggedOnce) {
  const std::string line = "ウインドウへの画面の転送に失敗しました";
  auto count = [&] {
    const std::string log = Log();
    size_t n = 0;
    // Counts every occurrence of the failure line in the log, searching on from just past each
    // match.
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  backend_->FailClientPixels(true);
  EXPECT_EQ(PresentScreen(nullptr), -1);
  EXPECT_EQ(PresentScreen(nullptr), -1);
  // Two failures in a row log the line once; a successful present in between lets the next failure
  // log again.
  EXPECT_EQ(count(), 1u);
  backend_->FailClientPixels(false);
  EXPECT_EQ(PresentScreen(nullptr), 0);
  backend_->FailClientPixels(true);
  EXPECT_EQ(PresentScreen(nullptr), -1);
  EXPECT_EQ(count(), 2u);
  backend_->FailClientPixels(false);

  // Before the start and while the library ends there is nothing to present.
  g_libEnding = 1;
  EXPECT_EQ(PresentScreen(nullptr), -1);
  g_libEnding = 0;
  EndMediaLibrary();
  EXPECT_EQ(PresentWholeScreen(), -1);
}

TEST_F(LibraryDrawTest, SixtyPresentsLastASecondWithTheWaitAndNoTimeWithout) {
  ASSERT_EQ(GetVBlankWaitOnPresent(), 1);
  // The first present aligns with the blank so that the 60 timed presents take one blank each.
  PresentScreen(nullptr);  // in step with the blanks
  uint64_t start = plat::PerfCounter();
  for (int i = 0; i < 60; ++i) ASSERT_EQ(PresentScreen(nullptr), 0);
  // 60 presents with the wait must take 1e9 counter units within 1e6, the second the test name
  // speaks of.
  EXPECT_NEAR(static_cast<double>(plat::PerfCounter() - start), 1e9, 1e6);

  SetVBlankWaitOnPresent(0);
  start = plat::PerfCounter();
  for (int i = 0; i < 60; ++i) ASSERT_EQ(PresentScreen(nullptr), 0);
  EXPECT_LT(plat::PerfCounter() - start, 20'000'000u);
  // After the start the flag no longer chooses the device's presentation.
  EXPECT_EQ(GetPresentationIntervalRequest(), 1);
  SetVBlankWaitOnPresent(1);
}

TEST_F(LibraryDrawTest, TheFrontScreenIsPresentedEvery32MsUntilAnotherTargetIsChosen) {
  ASSERT_EQ(SetDrawTarget(-4), 0);
  SetVBlankWaitOnPresent(0);
  // A clock step of 0 means time moves only by AdvanceManualClock, one millisecond per message
  // pump.
  plat::SetManualClockStep(0);
  auto run = [&](int milliseconds) {
    for (int i = 0; i < milliseconds; ++i) {
      plat::AdvanceManualClock(1'000'000);
      PumpWindowMessages();
    }
  };
  run(40);  // whatever the window had queued is taken
  const int first = MainNative()->presents;
  run(32 * 10);
  // 320 ms at one present per 32 ms gives exactly 10 presents.
  EXPECT_EQ(MainNative()->presents - first, 10);

  ASSERT_EQ(SetDrawTarget(-2), 0);
  run(32 * 5);
  const int after = MainNative()->presents;
  run(32 * 5);
  EXPECT_EQ(MainNative()->presents, after);
  // KillTimer answers false because choosing another target already stopped the timer.
  EXPECT_FALSE(plat::KillTimer(GetMainWindowHandle(), kFrontScreenTimerId));  // it stopped itself
  SetVBlankWaitOnPresent(1);
}

}  // namespace
