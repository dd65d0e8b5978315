// A fixture for the draw-call, draw-target and read-back tests: the library started on
// the scripted window backend with the manual clock (window mode, 640 x 480, the
// software path, the back screen as the target); pixels are read back through the lock
// of the draw target, and graphs are made from patterns whose every pixel differs. The
// library's start and end leave window state behind, so the tests run in programs of
// their own (tests/standalone).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "media/core/library_state.h"
#include "media/core/tests/support/scripted_library.h"
#include "media/graphics/draw_calls.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/draw_target.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/screen_readback.h"

namespace drawtest {

class LibraryDrawTest : public qztest::ScriptedLibraryTest {
 protected:
  void SetUp() override {
    ScriptedLibraryTest::SetUp();
    g_screenSettings.ColorDepth = Depth();
    ASSERT_EQ(InitMediaLibrary(), 0) << plat::Cp932ToUtf8Lossy(Log());
    ASSERT_EQ(SetDrawTarget(-2), 0);
  }
  void TearDown() override {
    UnlockBackBuffer();
    ScriptedLibraryTest::TearDown();
    g_screenSettings.ColorDepth = 0;
    g_screenSettings.Width = g_screenSettings.Height = 0;
  }
  // The screen depth the test starts with.
  virtual int Depth() { return 16; }

  // The raw pixel of the draw target (colour bits only on a 32-bit target).
  static uint32_t Pixel(int x, int y) {
    BaseImage image{};
    const QzRect one{x, y, x + 1, y + 1};
    EXPECT_EQ(LockBackBuffer(&one, &image), 0) << x << "," << y;
    uint32_t v = 0;
    if (image.Pixels != nullptr) std::memcpy(&v, image.Pixels, image.Format.BytesPerPixel);
    UnlockBackBuffer();
    return image.Format.BytesPerPixel == 4 ? v & 0xFFFFFFu : v;
  }
  // Every pixel of a rectangle of the draw target, row by row.
  static std::vector<uint32_t> Pixels(const QzRect& r) {
    std::vector<uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) out.push_back(Pixel(x, y));
    return out;
  }
  // The whole draw target.
  static std::vector<uint32_t> Shot() {
    int width = 0, height = 0;
    QueryDrawTargetSize(GetDrawTarget(), &width, &height);
    BaseImage image{};
    const QzRect all{0, 0, width, height};
    std::vector<uint32_t> out;
    if (LockBackBuffer(&all, &image) != 0) return out;
    const int bytes = image.Format.BytesPerPixel;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint32_t v = 0;
        std::memcpy(&v, image.Pixels + image.Pitch * y + bytes * x, bytes);
        out.push_back(bytes == 4 ? v & 0xFFFFFFu : v);
      }
    }
    UnlockBackBuffer();
    return out;
  }

  // The colour of pattern pixel (x, y): red and green number the column and the row,
  // blue is fixed, so every pixel of a graph up to 32 x 64 differs in 16 bits too.
  static uint32_t PatternRgb(int x, int y) {
    return (static_cast<uint32_t>(x * 8 & 0xF8) << 16) | (static_cast<uint32_t>(y * 4 & 0xFC) << 8) | 0x88u;
  }
  // A graph of the pattern, or of the colours `rgb` gives.
  static int MakePatternGraph(int width, int height, std::function<uint32_t(int, int)> rgb = PatternRgb) {
    BaseImage image{};
    CreateBaseImage32(width, height, &image);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t v = rgb(x, y);
        std::memcpy(image.Pixels + image.Pitch * y + 4 * x, &v, 4);
      }
    }
    const int handle = CreateGraphFromImage(&image, nullptr, 0, 0, 0);
    ReleaseBaseImage(&image);
    return handle;
  }
  // A colour as the draw target holds it.
  static uint32_t Raw(uint32_t rgb) {
    const uint32_t v = ComposeColorValue((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return QueryColorDepth() == 16 ? v & 0xFFFFu : v & 0xFFFFFFu;
  }
};

}  // namespace drawtest
