// The library started on the GL device (UseGlDevice) on a real SDL window: the device
// path with the GL's formats and strings, a rebuild that makes the context anew, a second
// start on a new window, and a device step that fails, which hands the window to the
// software path with the context gone first. Headless under the offscreen driver, and
// under a real X server when run inside Xvfb; QZ_GL_ES2=1 asks for an ES 2.0 context.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "media/core/lifecycle.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/device_objects.h"
#include "media/graphics/draw_calls.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/device_startup.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/draw_target.h"
#include "media/graphics/format_tables.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graphics_system.h"
#include "media/platform/debug_output.h"
#include "media/platform/gl_device.h"
#include "media/platform/text.h"
#include "media/platform/vblank_clock.h"
#include "media/platform/window.h"
#include "testing/temp_dir.h"

namespace {

namespace gfx = plat::gfx;

class GlStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetDebugOutputEnabled(false);
    cwd_ = std::make_unique<qztest::ScopedCurrentDir>(dir_.path());
    className_ = "QzGlStartup-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
    SetMainWindowClassName(className_.c_str());
    SetWindowModeFlag(1);
    const char* es = std::getenv("QZ_GL_ES2");
    gfx::UseGlDevice({.es2 = es != nullptr && std::strcmp(es, "1") == 0});
  }
  void TearDown() override {
    EndMediaLibrary();
    SetWantedScreenSize(0, 0);
    g_screenSettings.ColorDepth = 0;
    cwd_.reset();
    plat::SetDebugOutputEnabled(true);
  }

  std::string Log() { return plat::Cp932ToUtf8Lossy(qztest::ReadWholeFile(dir_.File("Log.txt"))); }
  bool LogHas(const char* cp932) { return qztest::ReadWholeFile(dir_.File("Log.txt")).find(cp932) != std::string::npos; }
  const void* MainSdlWindow() { return plat::GetNativeWindow(GetMainWindowHandle()); }

  qztest::TempDir dir_;
  std::unique_ptr<qztest::ScopedCurrentDir> cwd_;
  std::string className_;
};

TEST_F(GlStartupTest, StartsOnTheGlDeviceRebuildsItAndStartsAgain) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(InitMediaLibrary(), 0) << Log();
    if (GetRenderingPathInUse() == 0 && !gfx::GlContextFailure().empty()) {
      GTEST_SKIP() << "NO GL CONTEXT COULD BE MADE: " << gfx::GlContextFailure();
    }
    ASSERT_EQ(GetRenderingPathInUse(), 1) << Log();
    EXPECT_EQ(HasGraphicsDevice(), 1);
    EXPECT_TRUE(gfx::GlContextLivesOn(MainSdlWindow()));
    EXPECT_EQ(g_screenSettings.ColorDepth, 32) << "the desktop's 32 bits";
    EXPECT_EQ(g_deviceObjects.ScreenFormat, gfx::kFmtX8R8G8B8);
    EXPECT_EQ(g_deviceObjects.DepthFormat, gfx::kFmtD16);
    EXPECT_EQ(g_deviceObjects.HardwareVertexProcessing, 0);
    EXPECT_EQ(g_deviceObjects.VertexShader20, 0);
    EXPECT_EQ(g_deviceObjects.BlendOperation, 1);
    EXPECT_GE(GetDeviceMaxTextureSize(), 2048);
    EXPECT_TRUE(LogHas("画面のフォーマットは D3DFMT_X8R8G8B8 です"));
    EXPECT_TRUE(LogHas("Ｚバッファのフォーマットは D3DFMT_D16 です"));
    EXPECT_TRUE(LogHas("Driver:"));
    // Compressed kinds fall back to the formats of other kinds; every render-target kind
    // is 32-bit.
    EXPECT_EQ(g_deviceFormatTable[kTextureKindDxt1], g_deviceFormatTable[kTextureKind16AlphaTest]);
    EXPECT_EQ(g_deviceFormatTable[kTextureKindDxt1 + 4], g_deviceFormatTable[kTextureKind32Alpha]);
    EXPECT_EQ(g_deviceFormatTable[kTextureKind16Target], gfx::kFmtX8R8G8B8);
    EXPECT_EQ(g_deviceFormatTable[kTextureKind32AlphaTarget], gfx::kFmtA8R8G8B8);
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    std::printf("[ measured ] %s: %d Hz, vertical-blank interval %lld us\n", driver != nullptr ? driver : "default",
                plat::VerticalBlankRate(), static_cast<long long>(GetVerticalBlankInterval()));

    ASSERT_EQ(RestoreGraphicsDevice(), 0);
    EXPECT_EQ(GetRenderingPathInUse(), 1) << "the rebuild keeps the device path";
    EXPECT_EQ(HasGraphicsDevice(), 1);
    EXPECT_TRUE(gfx::GlContextLivesOn(MainSdlWindow()));

    const void* window = MainSdlWindow();
    EXPECT_EQ(EndMediaLibrary(), 0);
    EXPECT_FALSE(gfx::GlContextLivesOn(window));
  }
}

// The window closed before the program ends the library (a close request taken by a pump
// in the middle of a frame): the device stays whole until the end, so the frame's
// pictures still load and draw (its present has no window left to show in); the context
// and the hidden window go with the library.
TEST_F(GlStartupTest, TheDeviceOutlivesTheClosedWindowUntilTheEnd) {
  ASSERT_EQ(InitMediaLibrary(), 0) << Log();
  if (GetRenderingPathInUse() == 0 && !gfx::GlContextFailure().empty()) {
    GTEST_SKIP() << "NO GL CONTEXT COULD BE MADE: " << gfx::GlContextFailure();
  }
  ASSERT_EQ(GetRenderingPathInUse(), 1) << Log();
  const void* window = MainSdlWindow();
  plat::PostMessage(GetMainWindowHandle(), plat::WM_CLOSE, 0, 0);
  for (int i = 0; i < 10 && PumpWindowMessages() == 0; ++i) {
  }
  ASSERT_EQ(IsEndRequested(), 1);
  EXPECT_TRUE(gfx::GlContextLivesOn(window));
  const int graph = MakeBlankGraph(32, 32);
  EXPECT_NE(graph, -1);
  ASSERT_EQ(SetDrawTarget(-2), 0);
  EXPECT_EQ(DrawGraphAt(0, 0, graph, 1), 0);
  PresentWholeScreen();
  EXPECT_EQ(EndMediaLibrary(), 0);
  EXPECT_FALSE(gfx::GlContextLivesOn(window));
}

// A back buffer wider than the device's largest texture fails the device step: the
// context is deleted before the software path takes the window's own surface, which it
// then presents through.
TEST_F(GlStartupTest, AFailedDeviceStepLeavesTheWindowToTheSoftwarePath) {
  const char* es = std::getenv("QZ_GL_ES2");
  gfx::UseGlDevice({.es2 = es != nullptr && std::strcmp(es, "1") == 0, .maxTextureSize = 512});
  ASSERT_EQ(InitMediaLibrary(), 0) << Log();
  EXPECT_EQ(GetRenderingPathInUse(), 0);
  EXPECT_EQ(HasGraphicsDevice(), 0);
  if (gfx::GlContextFailure().empty()) {
    EXPECT_TRUE(LogHas("Direct3DDevice9 の作成に失敗しました")) << Log();
  }
  EXPECT_FALSE(gfx::GlContextLivesOn(MainSdlWindow()));
  ASSERT_EQ(SetDrawTarget(-2), 0);
  EXPECT_EQ(PresentWholeScreen(), 0) << "the software present through the window surface";
}

}  // namespace
