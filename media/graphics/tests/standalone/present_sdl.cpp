// A frame drawn on the software path and presented to a real SDL window, compared pixel
// for pixel with the screen image it came from: a picture loaded from a PNG file drawn
// in blend modes 0, 1 and 2 with the colour key and a bright colour, stretched, mirrored,
// rotated and in parts, with boxes and triangles over it. Under the offscreen driver the
// window's own pixels are read; under a real X server (scripts/run-in-xvfb.sh -fbdir)
// the screen the server shows. With QZ_SCREENSHOT_DIR set, what the window shows is
// written there as PNG files, one per screen depth.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/core/lifecycle.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/draw_calls.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/draw_target.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/tests/support/image_fixtures.h"
#include "media/platform/clock.h"
#include "media/platform/debug_output.h"
#include "media/platform/screen_present.h"
#include "media/platform/text.h"
#include "media/platform/window.h"
#include "media/raster/soft_draw.h"
#include "testing/temp_dir.h"
#include "testing/xwd_screen.h"

namespace {

// A 48 x 32 picture: colour ramps, a magenta (colour-key) window and a white border row.
std::string SpritePng() {
  // Builds a 48 x 32 picture with three bytes per pixel. The window at x 16..31, y 8..23 is (255,
  // 0, 255), the colour the test later passes to SetTransparentColor, and row 0 is white.
  // Elsewhere each channel stays in a byte without wrapping: red reaches at most 47 * 5 = 235,
  // green 31 * 7 + 20 = 237, and blue falls to no less than 200 - 47 * 3 = 59.
  fixtures::PngFixture png;
  png.width = 48;
  png.height = 32;
  png.colorType = 2;
  for (uint32_t y = 0; y < png.height; ++y) {
    std::vector<uint8_t> row;
    for (uint32_t x = 0; x < png.width; ++x) {
      const bool key = x >= 16 && x < 32 && y >= 8 && y < 24;
      const bool border = y == 0;
      row.push_back(static_cast<uint8_t>(key ? 255 : border ? 255 : x * 5));
      row.push_back(static_cast<uint8_t>(key ? 0 : border ? 255 : y * 7 + 20));
      row.push_back(static_cast<uint8_t>(key ? 255 : border ? 255 : 200 - x * 3));
    }
    png.rows.push_back(row);
  }
  return fixtures::EncodePng(png);
}

// Draws three columns 205 pixels apart, at x 20, 225 and 430, one for each of blend modes 0, 1 and
// 2, each mode set with 128. Each column holds plain, bright-tinted, stretched, mirrored, rotated
// and part draws of the sprite, then filled and outlined boxes and triangles. Blend mode is reset
// to 0 before the last two draws.
void DrawScene(int sprite) {
  ClearDrawTarget(nullptr);
  const uint32_t red = ComposeColorValue(230, 40, 30), green = ComposeColorValue(40, 200, 80);
  const uint32_t white = ComposeColorValue(255, 255, 255), blue = ComposeColorValue(30, 60, 240);
  DrawFilledBox(0, 0, 640, 480, ComposeColorValue(24, 32, 56));
  DrawFilledBox(20, 300, 620, 460, ComposeColorValue(90, 70, 50));
  int x = 20;
  for (const int mode : {0, 1, 2}) {
    SelectBlendMode(mode, 128);
    DrawGraphAt(x, 20, sprite, 1);
    SetBrightRgb(255, 160, 80);
    // The bright colour is set back to 255, 255, 255 on the next line, so only this draw of the
    // column uses the tint.
    DrawGraphAt(x + 60, 20, sprite, 1);
    SetBrightRgb(255, 255, 255);
    DrawGraphStretched(x, 70, x + 110, 140, sprite, 1);
    DrawGraphStretched(x + 110, 150, x, 190, sprite, 0);  // mirrored across
    // The last argument is true only in the middle column, mode 1.
    DrawGraphRotated(static_cast<float>(x + 55), 240.0f, 1.5, 0.6, sprite, 1, mode == 1);
    DrawGraphPart(x, 310, 8, 4, 30, 20, sprite, 1, 0);
    DrawGraphPartStretched(x + 40, 310, x + 120, 370, 10, 5, 20, 15, sprite, 1);
    DrawBoxShape(x, 390, x + 80, 430, red, 1);
    DrawBoxShape(x + 10, 400, x + 100, 450, white, 0);
    DrawTriangleShape(x + 100, 390, x + 180, 420, x + 120, 460, green, 1);
    DrawTriangleShape(x + 90, 380, x + 190, 400, x + 140, 470, blue, 0);
    x += 205;
  }
  SelectBlendMode(0, 0);
  DrawGraphFourCorner(560, 20, 630, 40, 540, 120, 620, 110, sprite, 1);
  DrawBoxShape(599, 199, 640, 240, white, 0);  // touching the right edge
}

// The screen image as the window must show it.
std::vector<uint32_t> Expected() {
  // Reads the software screen image row by row, using Pitch so that any padding past Width is
  // skipped. Each pixel is BytesPerPixel bytes copied into a zeroed word. Block Kind 0 is decoded
  // as R5G6B5 and any other Kind as X8R8G8B8. The result is Width * Height values in row-major
  // order.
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

// The window's own pixels (the window surface), as 0x00RRGGBB.
std::vector<uint32_t> WindowPixels(int width, int height) {
  plat::ClientPixels p;
  std::vector<uint32_t> out;
  // A failed lock returns an empty vector, and ShowWindowClientPixels is then not called. The
  // test's size assertion turns this into "could not be read".
  if (!plat::LockWindowClientPixels(GetMainWindowHandle(), p)) return out;
  // Finds the mask's lowest set bit and the width of its run of set bits, then scales the field to
  // 0..255. Fields of 8 bits or more keep their top 8 bits. Narrower fields are scaled: for mask
  // 0xF800 the shift is 11 and the width 5, so 31 gives 255 and 16 gives 16 * 255 / 31 = 131.
  auto channel = [](uint32_t v, uint32_t mask) {
    int shift = 0, w = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    while (shift + w < 32 && ((mask >> (shift + w)) & 1u) != 0) ++w;
    const uint32_t c = (v & mask) >> shift;
    return w >= 8 ? c >> (w - 8) : c * 255u / ((1u << w) - 1u);
  };
  // A surface smaller than the requested size leaves the result empty, but the pixels are still
  // released below.
  if (p.width >= width && p.height >= height) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint32_t v = 0;
        std::memcpy(&v, static_cast<const uint8_t*>(p.pixels) + p.pitch * y + p.bytesPerPixel * x, p.bytesPerPixel);
        out.push_back((channel(v, p.redMask) << 16) | (channel(v, p.greenMask) << 8) | channel(v, p.blueMask));
      }
    }
  }
  plat::ShowWindowClientPixels(GetMainWindowHandle(), plat::RECT{0, 0, 0, 0});
  return out;
}

// The client area as the X server shows it, once it equals the expected pixels or a
// second has passed.
std::vector<uint32_t> XScreenPixels(const std::string& file, const std::vector<uint32_t>& expected, int width,
                                    int height) {
  // The window's client origin in screen coordinates, used to offset every read from the XWD
  // image.
  plat::POINT origin{0, 0};
  plat::ClientToScreen(GetMainWindowHandle(), origin);
  std::vector<uint32_t> out;
  // Makes up to 50 reads, 20 ms apart, which is about one second, because the server may not yet
  // show the presented frame. The last read is returned even when it differs, so the test can
  // report the differences. A window not wholly on the screen yields an empty vector.
  for (int attempt = 0; attempt < 50; ++attempt) {
    qztest::XwdScreen screen;
    std::string error;
    EXPECT_TRUE(qztest::ReadXwdScreen(file, screen, &error)) << error;
    out.clear();
    if (origin.x >= 0 && origin.y >= 0 && origin.x + width <= screen.width && origin.y + height <= screen.height) {
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(screen.At(origin.x + x, origin.y + y));
    }
    if (out == expected) break;
    usleep(20'000);
  }
  return out;
}

void WriteScreenshot(const std::vector<uint32_t>& rgb, int width, int height, const std::string& name) {
  const char* dir = std::getenv("QZ_SCREENSHOT_DIR");
  // Does nothing when the variable is unset or when the pixels are not width * height, for example
  // after a failed read.
  if (dir == nullptr || rgb.size() != static_cast<size_t>(width) * height) return;
  fixtures::PngFixture png;
  png.width = static_cast<uint32_t>(width);
  png.height = static_cast<uint32_t>(height);
  for (int y = 0; y < height; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < width; ++x) {
      const uint32_t v = rgb[static_cast<size_t>(y) * width + x];
      row.push_back(static_cast<uint8_t>(v >> 16));
      row.push_back(static_cast<uint8_t>(v >> 8));
      row.push_back(static_cast<uint8_t>(v));
    }
    png.rows.push_back(row);
  }
  qztest::WriteWholeFile(std::string(dir) + "/" + name, fixtures::EncodePng(png));
}

// Runs in a temporary current directory, so the sprite loads by its bare name and Log.txt can be
// read there if start-up fails. The window class name includes the process id.
TEST(PresentOnRealWindow, TheWindowShowsEveryPixelOfTheScreenImage) {
  plat::SetDebugOutputEnabled(false);
  qztest::TempDir dir;
  qztest::ScopedCurrentDir cwd(dir.path());
  qztest::WriteWholeFile(dir.File("sprite.png"), SpritePng());
  const std::string className = "QzPresentSdl-" + std::to_string(::getpid());
  SetMainWindowClassName(className.c_str());
  SetWindowModeFlag(1);
  ASSERT_EQ(SelectRenderingPath(0), 0);
  const std::string xscreen = qztest::XvfbScreenFile();
  const char* driver = std::getenv("SDL_VIDEODRIVER");

  // The library is started and ended once per depth, so each ColorDepth applies to a fresh start.
  // ColorDepth is set back to 0 after the loop.
  for (const int depth : {16, 32}) {
    SCOPED_TRACE(depth);
    g_screenSettings.ColorDepth = depth;
    ASSERT_EQ(InitMediaLibrary(), 0) << plat::Cp932ToUtf8Lossy(qztest::ReadWholeFile(dir.File("Log.txt")));
    ASSERT_EQ(GetRenderingPathInUse(), 0);
    SetTransparentColor(255, 0, 255);
    const int sprite = LoadImageAsGraph("sprite.png", 0);
    ASSERT_NE(sprite, -1);
    ASSERT_EQ(SetDrawTarget(-2), 0);
    DrawScene(sprite);
    ASSERT_EQ(PresentWholeScreen(), 0);

    // Taken after PresentWholeScreen, from the same screen image that was presented.
    const std::vector<uint32_t> expected = Expected();
    const std::vector<uint32_t> shown =
        xscreen.empty() ? WindowPixels(640, 480) : XScreenPixels(xscreen, expected, 640, 480);
    ASSERT_EQ(shown.size(), expected.size()) << "the client area could not be read";
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
      // Only the first differing index is kept. It is printed as x = i % 640 and y = i / 640, so
      // index 1285 reads as 5,2.
      if (shown[i] != expected[i] && differing++ == 0) first = i;
    }
    EXPECT_EQ(differing, 0u) << "first at " << first % 640 << "," << first / 640 << ": shown " << std::hex
                             << shown[first] << ", drawn " << expected[first];
    std::printf("[ compared ] %s, %d-bit screen: %zu pixels, %zu differ\n",
                xscreen.empty() ? (driver != nullptr ? driver : "default") : "X screen", depth, shown.size(),
                differing);
    WriteScreenshot(shown, 640, 480, "present_" + std::to_string(depth) + ".png");
    EXPECT_EQ(EndMediaLibrary(), 0);
  }
  g_screenSettings.ColorDepth = 0;
  plat::SetDebugOutputEnabled(true);
}

}  // namespace
