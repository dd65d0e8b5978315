// A fixture for the graph tests: graphics started on the software path at a screen depth
// of the test's choosing, the log captured in a temporary current directory (where the
// tests write their picture files), and at the end every graph deleted and every tracked
// block the test made given back. Graphics starts in window mode on the scripted display
// with the manual clock, so that its vertical-blank measurement passes in no real time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "media/core/memory.h"
#include "media/core/window_settings.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/tests/image_test_support.h"
#include "media/platform/clock.h"
#include "media/platform/window_backend.h"
#include "testing/log_capture.h"

namespace graphtest {

class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseScriptedWindowBackend();
    plat::UseManualClock(true);
    plat::SetManualClockStep(100'000);
    SetWindowModeFlag(1);
    liveBlocks_ = GetTrackedLiveCount();
    InitGraphicsSystem();
  }
  void TearDown() override {
    EndGraphics();
    plat::UseManualClock(false);
    g_screenSettings.ColorDepth = 0;
    g_screenSettings.Width = 0;
    g_drawState.SoftDrawTargetImage = nullptr;
    g_drawState.BlendImageView = nullptr;
    EXPECT_EQ(GetGraphCount(), 0);
    EXPECT_EQ(GetTrackedLiveCount(), liveBlocks_) << "tracked blocks left behind";
  }

  std::string Log() const { return log_.Contents(); }
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }

  // The current directory in the library's form, ending in a backslash.
  static std::string WindowsCwd() {
    std::string w = "Z:";
    for (char c : std::filesystem::current_path().string()) w.push_back(c == '/' ? '\\' : c);
    return w + "\\";
  }

  qztest::ScopedLogCapture log_;
  int liveBlocks_ = 0;
};

// The raw value of pixel (x, y) of the graph's own view (colour bits only for 32-bit
// views without alpha).
inline uint32_t GraphPixel(int handle, int x, int y) {
  const GraphRecord* record = LookupGraphRecord(handle);
  const RasterImgView& view = record->RasterView;
  const int bytes = view.Block->Format->BytesPerPixel;
  uint32_t v = 0;
  std::memcpy(&v, view.Pixels + view.Block->Pitch * y + bytes * x, bytes);
  return view.Block->Kind == 1 && !view.Block->AlphaFlag ? v & 0xFFFFFFu : v;
}

// Every pixel of a graph, row by row.
inline std::vector<uint32_t> GraphPixels(int handle) {
  const GraphRecord* record = LookupGraphRecord(handle);
  std::vector<uint32_t> out;
  for (int y = 0; y < record->Height; ++y)
    for (int x = 0; x < record->Width; ++x) out.push_back(GraphPixel(handle, x, y));
  return out;
}

// An X8R8G8B8 image whose pixel (x, y) is 0x00RRGGBB = base + y * 16 + x.
inline BaseImage NumberedImage(int width, int height, uint32_t base = 0x102030) {
  BaseImage image{};
  CreateBaseImage32(width, height, &image);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t v = base + static_cast<uint32_t>(y * 16 + x);
      std::memcpy(image.Pixels + image.Pitch * y + 4 * x, &v, 4);
    }
  }
  return image;
}

}  // namespace graphtest
