// The library's draw calls on the GL device, which a start-up takes by default where a GL
// context can be made, read back through LockBackBuffer: the pixel-level rules of the
// draws hold exactly, blending over known backgrounds within one, and every scene agrees
// with the software path on a 32-bit screen (same scene, same run) within 3 per channel,
// except along the edges of rotated, stretched and triangular shapes. Under Xvfb the
// presented picture is what the X screen shows. QZ_GL_ES2=1 asks for OpenGL ES 2.0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/core/lifecycle.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/base_image.h"
#include "media/graphics/draw_calls.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/draw_target.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/screen_readback.h"
#include "media/platform/debug_output.h"
#include "media/platform/gl_device.h"
#include "media/platform/window.h"
#include "testing/temp_dir.h"
#include "testing/xwd_screen.h"

namespace {

namespace gfx = plat::gfx;

constexpr int kWidth = 640, kHeight = 480;
constexpr uint32_t kBackground = 0x000000;

// Pictures every scene draws from, made after each start-up.
struct Pictures {
  int tiny = -1;    // 5 x 3, a colour per pixel
  int smooth = -1;  // 32 x 32 smooth colours, keyed outside a circle
  int flat = -1;    // 16 x 16 of (200, 100, 50)
  int sheet = -1;   // 64 x 64, four smooth 32 x 32 cells
  int large = -1;   // 64 x 64 smooth colours
};

uint32_t TinyColour(int x, int y) { return 0x102030u + static_cast<uint32_t>(x) * 0x280000u + static_cast<uint32_t>(y) * 0x005000u + 7; }
// Neighbouring texels differ by at most 6 per channel, in a cell of the sheet and in the
// large picture alike.
uint32_t SmoothColour(int x, int y, int cell) {
  return static_cast<uint32_t>(20 + 6 * x) << 16 | static_cast<uint32_t>(20 + 6 * y) << 8 |
         static_cast<uint32_t>(50 + 30 * cell + x + y);
}
uint32_t LargeColour(int x, int y) {
  return static_cast<uint32_t>(20 + 3 * x) << 16 | static_cast<uint32_t>(20 + 3 * y) << 8 |
         static_cast<uint32_t>(40 + x + y);
}
constexpr int kSmoothStep = 6;

int MakePicture(int width, int height, const std::function<uint32_t(int, int)>& colour) {
  BaseImage image{};
  CreateBaseImage32(width, height, &image);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t v = colour(x, y) | 0xFF000000u;
      std::memcpy(image.Pixels + image.Pitch * y + 4 * x, &v, 4);
    }
  }
  const int handle = CreateGraphFromImage(&image, nullptr, 0, 0, 0);
  ReleaseBaseImage(&image);
  return handle;
}

Pictures MakePictures() {
  SetTransparentColor(255, 0, 255);
  Pictures p;
  p.tiny = MakePicture(5, 3, [](int x, int y) { return TinyColour(x, y); });
  p.smooth = MakePicture(32, 32, [](int x, int y) {
    const int dx = 2 * x - 31, dy = 2 * y - 31;
    return dx * dx + dy * dy < 31 * 31 ? SmoothColour(x, y, 0) : 0xFF00FFu;
  });
  p.flat = MakePicture(16, 16, [](int, int) { return 0xC86432u; });
  p.sheet = MakePicture(64, 64, [](int x, int y) { return SmoothColour(x % 32, y % 32, x / 32 + 2 * (y / 32)); });
  p.large = MakePicture(64, 64, LargeColour);
  return p;
}

using Picture = std::vector<uint32_t>;  // 0x00RRGGBB, rows of kWidth

struct Scene {
  const char* name;
  std::function<void(const Pictures&)> draw;
  bool edgesMayDiffer;  // rotated, stretched or triangular: edges and one texel inside
};

void Reset() {
  SelectBlendMode(0, 0);
  SetBrightRgb(255, 255, 255);
  SetDrawFilterMode(0);
}

void Background(int r, int g, int b) {
  Reset();
  DrawFilledBox(0, 0, kWidth, kHeight, ComposeColorValue(r, g, b));
}

const std::vector<Scene>& Scenes() {
  static const std::vector<Scene> scenes = {
      {"keyed sprites in mode 0",
       [](const Pictures& p) {
         for (int i = 0; i < 12; ++i) DrawGraphAt(13 + 47 * i, 20 + 31 * i, p.smooth, 1);
       },
       false},
      {"modes 1 and 2 at several parameters, bright colours",
       [](const Pictures& p) {
         Background(30, 60, 90);
         const int params[] = {0, 64, 128, 200, 255};
         for (int i = 0; i < 20; ++i) {
           SelectBlendMode(1 + i % 2, params[i % 5]);
           if (i % 3 == 0) SetBrightRgb(255, 180, 120);
           else SetBrightRgb(255, 255, 255);
           DrawGraphAt(20 + 30 * i, 40 + 17 * i, p.smooth, 1);
           DrawGraphAt(40 + 28 * i, 300 - 9 * i, p.flat, 0);
         }
       },
       false},
      {"part draws from a sheet",
       [](const Pictures& p) {
         for (int i = 0; i < 4; ++i) DrawGraphPart(50 + 70 * i, 60, 32 * (i % 2), 32 * (i / 2), 32, 32, p.sheet, 0, 0);
         DrawGraphPart(400, 200, 8, 8, 40, 20, p.sheet, 0, 0);
       },
       false},
      {"filled and outline boxes",
       [](const Pictures&) {
         Background(10, 80, 40);
         SelectBlendMode(1, 128);
         for (int i = 0; i < 10; ++i) DrawFilledBox(20 * i, 15 * i, 20 * i + 64, 15 * i + 16, ComposeColorValue(40, 80, 160));
         SelectBlendMode(0, 0);
         for (int i = 0; i < 10; ++i) DrawBoxOutline(300 + 20 * i, 10 + 30 * i, 350 + 20 * i, 40 + 30 * i, ComposeColorValue(255, 255, 255));
       },
       false},
      {"rotated and scaled",
       [](const Pictures& p) {
         DrawGraphRotated(100.0f, 100.0f, 1.5, 0.5, p.smooth, 1, 0);
         DrawGraphRotated(300.0f, 200.0f, 2.0, 2.0, p.large, 0, 1);
       },
       true},
      {"stretched, linear and nearest",
       [](const Pictures& p) {
         DrawGraphStretched(10, 10, 150, 90, p.large, 0);
         DrawGraphStretched(400, 300, 350, 420, p.smooth, 1);
         SetDrawFilterMode(1);
         DrawGraphStretched(200, 10, 290, 200, p.large, 0);
         SetDrawFilterMode(0);
       },
       true},
      {"triangles",
       [](const Pictures&) {
         DrawTriangleShape(20, 20, 200, 60, 80, 220, ComposeColorValue(200, 180, 40), 1);
         DrawTriangleShape(300, 20, 500, 90, 350, 260, ComposeColorValue(90, 200, 240), 0);
       },
       true},
  };
  return scenes;
}

class GlDrawGoldens : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetDebugOutputEnabled(false);
    cwd_ = std::make_unique<qztest::ScopedCurrentDir>(dir_.path());
    className_ = "QzGlGoldens-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
    SetMainWindowClassName(className_.c_str());
    SetWindowModeFlag(1);
  }
  void TearDown() override {
    EndMediaLibrary();
    g_screenSettings.ColorDepth = 0;
    SelectRenderingPath(1);
    cwd_.reset();
    plat::SetDebugOutputEnabled(true);
  }

  // Starts the library on the device path as a start-up takes it (an ES 2 context when
  // asked), false when no context can be made.
  bool StartDevice() {
    const char* es = std::getenv("QZ_GL_ES2");
    if (es != nullptr && std::strcmp(es, "1") == 0) gfx::UseGlDevice({.es2 = true});
    EXPECT_EQ(InitMediaLibrary(), 0);
    if (GetRenderingPathInUse() != 1) {
      EXPECT_FALSE(gfx::GlContextFailure().empty()) << "a context was made, yet the software path was taken";
      return false;
    }
    Begin();
    return true;
  }
  void StartSoftware() {
    SelectRenderingPath(0);
    g_screenSettings.ColorDepth = 32;
    ASSERT_EQ(InitMediaLibrary(), 0);
    ASSERT_EQ(GetRenderingPathInUse(), 0);
    ASSERT_EQ(QueryColorDepth(), 32);
    Begin();
  }
  void Begin() {
    SetVBlankWaitOnPresent(0);
    SetDrawTarget(-2);
    pictures_ = MakePictures();
  }
  void End() {
    EndMediaLibrary();
    SelectRenderingPath(1);
    g_screenSettings.ColorDepth = 0;
  }

  // The scene drawn over a cleared screen, read back.
  Picture Draw(const std::function<void(const Pictures&)>& scene) {
    Reset();
    ClearDrawTarget(nullptr);
    scene(pictures_);
    Reset();
    return Read();
  }
  Picture Read() {
    Picture out(static_cast<size_t>(kWidth) * kHeight);
    const QzRect all{0, 0, kWidth, kHeight};
    BaseImage image{};
    EXPECT_EQ(LockBackBuffer(&all, &image), 0);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) out[y * kWidth + x] = GetBaseImagePixelPacked(&image, x, y) & 0xFFFFFF;
    }
    UnlockBackBuffer();
    return out;
  }

  qztest::TempDir dir_;
  std::unique_ptr<qztest::ScopedCurrentDir> cwd_;
  std::string className_;
  Pictures pictures_;
};

#define START_DEVICE_OR_SKIP()                                                   \
  if (!StartDevice()) {                                                          \
    GTEST_SKIP() << "NO GL CONTEXT COULD BE MADE: " << gfx::GlContextFailure(); \
  }

int Channel(uint32_t v, int shift) { return static_cast<int>(v >> shift & 0xFF); }
int Difference(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d = std::max(d, std::abs(Channel(a, shift) - Channel(b, shift)));
  return d;
}

// The pixel rules of the draws, exactly: a small graph placed to the pixel, a flat shape
// colour under a bright colour with no gradient, the outline's and the filled box's
// pixels, rotation at angle 0 against the plain draw; blending over known backgrounds
// within one.
TEST_F(GlDrawGoldens, ThePixelRulesHoldExactly) {
  START_DEVICE_OR_SKIP();
  const Pictures& p = pictures_;
  Picture px = Draw([&](const Pictures&) { DrawGraphAt(7, 9, p.tiny, 0); });
  for (int y = 8; y < 13; ++y) {
    for (int x = 6; x < 13; ++x) {
      const bool inside = x >= 7 && x < 12 && y >= 9 && y < 12;
      EXPECT_EQ(px[y * kWidth + x], inside ? TinyColour(x - 7, y - 9) : kBackground) << x << "," << y;
    }
  }

  px = Draw([](const Pictures&) {
    SetBrightRgb(128, 255, 255);
    DrawFilledBox(20, 20, 60, 40, ComposeColorValue(255, 255, 255));
  });
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= 20 && x < 60 && y >= 20 && y < 40;
      wrong += px[y * kWidth + x] != (inside ? 0x80FFFFu : kBackground);
    }
  }
  EXPECT_EQ(wrong, 0) << "one flat colour in the box, nothing outside it";

  // The outline covers row 10 from 10 to 19, columns 10 and 19 from 11 to 19, row 19
  // from 11 to 18; the filled box 10..19 both ways.
  struct Shape {
    const char* what;
    std::function<void()> draw;
    std::function<bool(int, int)> covers;
  } shapes[] = {
      {"outline", [] { DrawBoxOutline(10, 10, 20, 20, ComposeColorValue(255, 255, 255)); },
       [](int x, int y) { return x >= 10 && x < 20 && y >= 10 && y < 20 && (x == 10 || x == 19 || y == 10 || y == 19); }},
      {"filled box", [] { DrawFilledBox(10, 10, 20, 20, ComposeColorValue(255, 255, 255)); },
       [](int x, int y) { return x >= 10 && x < 20 && y >= 10 && y < 20; }},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.what);
    px = Draw([&](const Pictures&) { s.draw(); });
    wrong = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) wrong += px[y * kWidth + x] != (s.covers(x, y) ? 0xFFFFFFu : kBackground);
    }
    EXPECT_EQ(wrong, 0);
  }

  const Picture rotated = Draw([&](const Pictures&) { DrawGraphRotated(100.0f, 100.0f, 1.0, 0.0, p.smooth, 1, 0); });
  const Picture plain = Draw([&](const Pictures&) { DrawGraphAt(84, 84, p.smooth, 1); });
  EXPECT_TRUE(rotated == plain) << "rotation at angle 0 covers the plain draw's pixels";

  struct Blend {
    int mode, param;
    uint32_t expected;  // (200, 100, 50) over (32, 64, 96)
  } blends[] = {{1, 128, 0x745249}, {2, 128, 0x847279}, {1, 255, 0xC86432}, {2, 64, 0x52596C}};
  for (const Blend& b : blends) {
    SCOPED_TRACE(testing::Message() << "mode " << b.mode << ", parameter " << b.param);
    px = Draw([&](const Pictures&) {
      Background(32, 64, 96);
      SelectBlendMode(b.mode, b.param);
      DrawGraphAt(100, 100, p.flat, 0);
    });
    EXPECT_LE(Difference(px[108 * kWidth + 108], b.expected), 1) << std::hex << px[108 * kWidth + 108];
    EXPECT_EQ(px[99 * kWidth + 108], 0x204060u);
  }
}

// Each scene on the device path against the software path on a 32-bit screen: within 3
// per channel on every pixel; rotated, stretched and triangular shapes may differ more
// only next to an edge (a pixel of the background beside it in either picture) and, inside,
// by no more than a texel step of the smooth picture.
TEST_F(GlDrawGoldens, ScenesAgreeWithTheSoftwarePath) {
  START_DEVICE_OR_SKIP();
  std::vector<Picture> device;
  for (const Scene& s : Scenes()) device.push_back(Draw(s.draw));
  End();
  StartSoftware();
  for (size_t i = 0; i < Scenes().size(); ++i) {
    const Scene& s = Scenes()[i];
    SCOPED_TRACE(s.name);
    const Picture software = Draw(s.draw);
    const Picture& gl = device[i];
    auto nearBackground = [&](int x, int y) {
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight) continue;
          if (gl[ny * kWidth + nx] == kBackground || software[ny * kWidth + nx] == kBackground) return true;
        }
      }
      return false;
    };
    int worst = 0, beyond = 0, drawn = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t a = gl[y * kWidth + x], b = software[y * kWidth + x];
        drawn += b != kBackground;
        const int d = Difference(a, b);
        if (d <= 3) continue;
        if (s.edgesMayDiffer && (nearBackground(x, y) || d <= 2 * kSmoothStep + 3)) continue;
        worst = std::max(worst, d);
        if (beyond++ < 3) ADD_FAILURE() << "pixel " << x << "," << y << std::hex << ": " << a << " against " << b;
      }
    }
    EXPECT_GT(drawn, 0) << "the scene draws something";
    EXPECT_EQ(beyond, 0) << "worst difference " << worst;
  }
}

// The X screen shows what the device presented (under Xvfb only).
TEST_F(GlDrawGoldens, ThePresentedPictureIsOnTheXScreen) {
  if (qztest::XvfbScreenFile().empty()) GTEST_SKIP() << "not under Xvfb";
  START_DEVICE_OR_SKIP();
  const Picture expected = Draw(Scenes()[1].draw);
  ASSERT_EQ(PresentWholeScreen(), 0);
  plat::POINT origin{0, 0};
  plat::ClientToScreen(GetMainWindowHandle(), origin);
  Picture shown;
  for (int attempt = 0; attempt < 250 && shown != expected; ++attempt) {
    qztest::XwdScreen screen;
    std::string error;
    ASSERT_TRUE(qztest::ReadXwdScreen(qztest::XvfbScreenFile(), screen, &error)) << error;
    shown.clear();
    if (origin.x + kWidth <= screen.width && origin.y + kHeight <= screen.height) {
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) shown.push_back(screen.At(origin.x + x, origin.y + y) & 0xFFFFFF);
      }
    }
    if (shown != expected) usleep(20'000);
  }
  EXPECT_TRUE(shown == expected) << "the X screen shows the device's picture";
}

}  // namespace
