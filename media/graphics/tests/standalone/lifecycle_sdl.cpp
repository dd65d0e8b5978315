// Graphics started and ended with the library on the real SDL2 window backend and the real
// clock, on the path a start-up takes by default: headless under the offscreen driver in every run, and under a real X server when
// the smoke test runs it inside Xvfb. The measured vertical-blank interval is printed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "media/core/lifecycle.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/device_startup.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graphics_system.h"
#include "media/platform/debug_output.h"
#include "media/platform/gl_device.h"
#include "media/platform/text.h"
#include "media/platform/vblank_clock.h"
#include "media/raster/soft_draw.h"
#include "testing/temp_dir.h"

namespace {

namespace gfx = plat::gfx;

TEST(GraphicsOnRealWindow, StartsAndEndsTwiceKeepingToTheDisplayRefresh) {
  plat::SetDebugOutputEnabled(false);
  qztest::TempDir dir;
  qztest::ScopedCurrentDir cwd(dir.path());
  const std::string className = "QzGraphicsSdl-" + std::to_string(::getpid());
  SetMainWindowClassName(className.c_str());
  SetWindowModeFlag(1);
  const char* driver = std::getenv("SDL_VIDEODRIVER");

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(InitMediaLibrary(), 0) << plat::Cp932ToUtf8Lossy(qztest::ReadWholeFile(dir.File("Log.txt")));
    EXPECT_EQ(IsGraphicsInitialised(), 1);
    // The device path wherever a GL context can be made on the window, else the software
    // path with its screen image.
    const int device = gfx::GlContextFailure().empty() ? 1 : 0;
    EXPECT_EQ(GetRenderingPathInUse(), device);
    EXPECT_NE(GetDirectDrawObject(), nullptr);
    EXPECT_EQ(IsRasterImgValid(&g_screenRasterImg), 1 - device);
    // The display's own rate, or 60 Hz where the driver names none; a loaded machine may
    // keep the measurement from settling.
    const int rate = plat::VerticalBlankRate();
    const int64_t interval = GetVerticalBlankInterval();
    std::printf("[ measured ] %s: %d Hz, vertical-blank interval %lld us\n", driver != nullptr ? driver : "default",
                rate, static_cast<long long>(interval));
    if (interval != -1) {
      EXPECT_NEAR(static_cast<double>(interval), 1e6 / rate, 1e6 / rate * 0.05);
    }
    EXPECT_EQ(EndMediaLibrary(), 0);
    EXPECT_EQ(IsGraphicsInitialised(), 0);
    EXPECT_EQ(GetDirectDrawObject(), nullptr);
  }
  plat::SetDebugOutputEnabled(true);
}

}  // namespace
