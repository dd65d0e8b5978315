// The intro's logo as the screen shows it, on the library's software path and on the
// device path: the game started in process on a real SDL window (the offscreen driver),
// on the sample data, the logo brought to its full brightness, and the logo's rectangle
// read back from the back screen after a whole frame. Its golden picture is the logo file
// itself: a picture placed on whole pixels is drawn texel for texel, its transparent
// pixels leaving the black screen and its soft edges blended onto it; on a 16-bit screen
// the colours are cut to R5G6B5. The logo's caption is a line of 1-pixel lettering in its
// bottom rows, where the second title strip, black until it fades in, also stands: the
// strip must not cover it.
//
// CORVANE_LOGO_PATH=software or device chooses the path (ctest runs the program once for
// each); the device path draws through GL even on a software rasterizer (QZ_GL_SOFTWARE=1
// in the test's environment).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/presentation/animation.h"
#include "game/presentation/animation_list.h"
#include "game/presentation/motion_queue.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/image_table.h"
#include "game/shell/scenes.h"
#include "media/qzlib.h"
#include "testing/temp_dir.h"

namespace {

// Channels of a 32-bit or 16-bit screen pixel, each widened to 8 bits by its top bits.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb Cut565(Rgb c) { return {c.r & 0xF8, c.g & 0xFC, c.b & 0xF8}; }

Rgb ScreenPixel(const BaseImage& image, int x, int y) {
  const uint8_t* p = image.Pixels + static_cast<ptrdiff_t>(y) * image.Pitch + x * image.Format.BytesPerPixel;
  if (image.Format.BytesPerPixel == 2) {
    const uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8;
    return {static_cast<int>(v >> 11 & 0x1F) << 3, static_cast<int>(v >> 5 & 0x3F) << 2, static_cast<int>(v & 0x1F) << 3};
  }
  return {p[2], p[1], p[0]};
}

class IntroLogo : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* entry : {"Img", "data", "scn", "sound"}) {
      std::filesystem::create_directory_symlink(std::filesystem::path(CORVANE_DATA_DIR) / entry,
                                                std::filesystem::path(dir_.path()) / entry);
    }
    cwd_ = std::make_unique<qztest::ScopedCurrentDir>(dir_.path());
    const std::string className = "CorvaneLogo-" + std::to_string(::getpid());
    SetMainWindowClassName(className.c_str());
  }
  void TearDown() override {
    if (running_) ShutdownGame();
    cwd_.reset();
  }

  qztest::TempDir dir_;
  std::unique_ptr<qztest::ScopedCurrentDir> cwd_;
  bool running_ = false;
};

TEST_F(IntroLogo, IsDrawnTexelForTexel) {
  const char* path = std::getenv("CORVANE_LOGO_PATH");
  ASSERT_NE(path, nullptr) << "CORVANE_LOGO_PATH=software or device";
  const bool software = std::string(path) == "software";
  if (software) SelectRenderingPath(0);
  ASSERT_EQ(StartGame(), 0);
  running_ = true;
  if (!software && GetRenderingPathInUse() == 0) GTEST_SKIP() << "no GL context: the device path cannot be drawn";
  ASSERT_EQ(GetRenderingPathInUse(), software ? 0 : 1);

  // The first frame enters the intro, which lays out its pictures; the logo then waits
  // 149 frames before it fades in. It is brought to full brightness at once.
  ASSERT_TRUE(RunGameFrame());
  Animation* logo = nullptr;
  for (Animation& a : *g_overlayList) {
    if (a.pictureKind == 12 && a.pictureIndex == 100 && a.variant == 100) logo = &a;
  }
  ASSERT_NE(logo, nullptr);
  logo->motions.clear();
  QueueMotionWait(*logo, 100);
  logo->brightness = 255;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(RunGameFrame());

  // The golden: the logo file, black its colour key.
  BaseImage golden{};
  ASSERT_EQ(LoadSingleBaseImage("Img/UI/brackwell-logo1-vesk.png", nullptr, 0, 0, &golden, 0), 0);
  ASSERT_EQ(golden.Format.BytesPerPixel, 4);
  const int width = golden.Width, height = golden.Height;
  const int left = logo->x - logo->width / 2, top = logo->y - logo->height;
  ASSERT_EQ(std::vector<int>({logo->width, logo->height}), std::vector<int>({width, height}));

  BaseImage screen{};
  const QzRect area{left, top, left + width, top + height};
  ASSERT_EQ(LockBackBuffer(&area, &screen), 0);
  // Opaque texels show their own colour and keyed ones (alpha 0) the black screen, both
  // exactly; the soft edges of the emblem (alpha between) are blended onto black, where
  // the two paths' blend arithmetic may round a step apart.
  const int step = software ? 8 : 1;
  int opaqueDiffering = 0, softDiffering = 0, lettering = 0, letteringKept = 0;
  std::string first;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* g = golden.Pixels + static_cast<ptrdiff_t>(y) * golden.Pitch + 4 * x;
      const int alpha = g[3];
      auto over = [alpha](int c) { return (c * alpha + 127) / 255; };
      Rgb expected{over(g[2]), over(g[1]), over(g[0])};
      if (software) expected = Cut565(expected);
      const Rgb shown = ScreenPixel(screen, x, y);
      bool same = shown == expected;
      if (alpha != 0 && alpha != 255) {
        same = std::abs(shown.r - expected.r) <= step && std::abs(shown.g - expected.g) <= step / 2 + 1 &&
               std::abs(shown.b - expected.b) <= step;
        softDiffering += same ? 0 : 1;
      } else {
        opaqueDiffering += same ? 0 : 1;
      }
      // The caption's 1-pixel lettering in the bottom rows.
      if (y >= 118 && alpha == 255 && g[2] > 0x60) {
        ++lettering;
        letteringKept += same ? 1 : 0;
      }
      if (!same && first.empty()) {
        first = "(" + std::to_string(x) + "," + std::to_string(y) + "): " + std::to_string(shown.r) + "," +
                std::to_string(shown.g) + "," + std::to_string(shown.b) + " for " + std::to_string(expected.r) +
                "," + std::to_string(expected.g) + "," + std::to_string(expected.b) + " at alpha " +
                std::to_string(alpha);
      }
    }
  }
  UnlockBackBuffer();
  ReleaseBaseImage(&golden);
  EXPECT_EQ(lettering, 314);
  EXPECT_EQ(letteringKept, lettering) << "of the caption's lettering";
  EXPECT_EQ(opaqueDiffering, 0) << "opaque or keyed pixels differ from the logo file; the first at " << first;
  EXPECT_EQ(softDiffering, 0) << "soft edge pixels are further off; the first at " << first;
}

}  // namespace
