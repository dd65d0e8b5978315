// Fixture of the primitive kernel tests: software images that are released at the end,
// the draw state saved and restored around each test, and pixel masks to compare
// against drawn-out expectations.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "media/core/memory.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/pixel_helpers.h"
#include "media/raster/blend_tables.h"
#include "media/raster/primitives.h"
#include "media/raster/raster_image.h"
#include "media/raster/rotated_image.h"

class PrimitiveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(BuildBlendTables(), 0); }

  void SetUp() override {
    saved_ = g_drawState;
    liveAtStart_ = GetTrackedLiveCount();
    SetBlend(0, 255);
    g_drawState.BrightColor = 0x00FFFFFFu;
    // Every blend-image byte weighs 255 until a test sets the border otherwise.
    BuildBlendImageTable(0, 255);
    // Wider than any test image: the kernels cut it to the destination.
    SetClip(0, 0, 1 << 20, 1 << 20);
  }
  void TearDown() override {
    for (RasterImgView& v : views_) ReleaseRasterImgView(&v);
    EXPECT_EQ(GetTrackedLiveCount(), liveAtStart_) << "tracked blocks leaked";
    g_drawState = saved_;
  }

  static void SetBlend(int mode, int param) {
    g_drawState.BlendMode = mode;
    g_drawState.BlendParam = param;
  }
  static void SetClip(int left, int top, int right, int bottom) { g_drawState.ClipRect = {left, top, right, bottom}; }

  // A new image filled with background.
  RasterImgView* Image(int width, int height, int kind, uint32_t background = 0, int palette = 0, int alpha = 0) {
    views_.push_back(RasterImgView{});
    RasterImgView* v = &views_.back();
    EXPECT_EQ(InitRasterImg(v, width, height, -1, 0, kind, palette, alpha, 0, nullptr), 0);
    ClearRasterImgRect(v, nullptr, background);
    return v;
  }

  // A view of the rectangle x, y, width, height of another image.
  RasterImgView* Derived(const RasterImgView* from, int x, int y, int width, int height) {
    views_.push_back(RasterImgView{});
    RasterImgView* v = &views_.back();
    DeriveRasterImgView(v, from, x, y, width, height);
    EXPECT_TRUE(IsRasterImgValid(v));
    return v;
  }

  static uint8_t* At(const RasterImgView* v, int x, int y) {
    return v->Pixels + v->Block->Pitch * y + static_cast<ptrdiff_t>(x) * RasterImgBytesPerPixel(v->Block);
  }
  static uint32_t Pixel(const RasterImgView* v, int x, int y) {
    return pixel::LoadRaw(At(v, x, y), RasterImgBytesPerPixel(v->Block));
  }
  static void SetPixel(RasterImgView* v, int x, int y, uint32_t value) {
    pixel::StoreRaw(At(v, x, y), RasterImgBytesPerPixel(v->Block), value);
  }

  // One text row per image row: '#' where the pixel differs from background, else '.'.
  static std::vector<std::string> Mask(const RasterImgView* v, uint32_t background = 0) {
    std::vector<std::string> rows;
    for (int y = 0; y < v->Height; ++y) {
      std::string row;
      for (int x = 0; x < v->Width; ++x) row += Pixel(v, x, y) == background ? '.' : '#';
      rows.push_back(row);
    }
    return rows;
  }

  // Every pixel value, row by row.
  static std::vector<uint32_t> Pixels(const RasterImgView* v) {
    std::vector<uint32_t> out;
    for (int y = 0; y < v->Height; ++y) {
      for (int x = 0; x < v->Width; ++x) out.push_back(Pixel(v, x, y));
    }
    return out;
  }

  static void Triangle(RasterImgView* v, int x0, int y0, int x1, int y1, int x2, int y2, uint32_t colour) {
    const TriangleVertex vertices[3] = {{x0, y0, 0, 0}, {x1, y1, 0, 0}, {x2, y2, 0, 0}};
    DrawRasterImgTriangle(v, nullptr, vertices, 0, nullptr, colour);
  }

 private:
  DrawState saved_{};
  std::deque<RasterImgView> views_;  // stable addresses
  int liveAtStart_ = 0;
};

// 565 from channel values.
constexpr uint32_t Rgb565(uint32_t r, uint32_t g, uint32_t b) { return (r << 11) | (g << 5) | b; }

// The kernels that draw a textured source, each covering pixel (0, 0) of the
// destination once with texel (0, 0) of a 4 x 4 source.
struct TexturedKernel {
  const char* name;
  std::function<void(RasterImgView* dest, const RasterImgView* src, int trans, const RasterImgView* blend)> draw;
};
inline std::vector<TexturedKernel> TexturedKernels() {
  return {
      {"triangle",
       [](RasterImgView* d, const RasterImgView* s, int trans, const RasterImgView* b) {
         const TriangleVertex v[3] = {{0, 0, 0, 0}, {4, 0, 4, 0}, {0, 4, 0, 4}};
         DrawRasterImgTriangle(d, s, v, trans, b, 0);
       }},
      {"quad",
       [](RasterImgView* d, const RasterImgView* s, int trans, const RasterImgView* b) {
         const int32_t corners[8] = {0, 0, 4, 0, 0, 4, 4, 4};
         DrawRasterImgQuad(d, s, corners, trans, b);
       }},
      {"rotated",
       [](RasterImgView* d, const RasterImgView* s, int trans, const RasterImgView* b) {
         DrawRasterImgRotated(d, s, 2, 2, 0.0f, 1.0f, trans, 0, b);
       }},
  };
}
