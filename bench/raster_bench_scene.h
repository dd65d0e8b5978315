// The scene that the raster kernel benchmarks draw: a 640 x 480 screen, the software
// images, the draw state set for a blend mode, and the map's cell diamonds.
#pragma once

#include <vector>

#include "media/graphics/draw_state.h"
#include "media/raster/blend_tables.h"
#include "media/raster/primitives.h"
#include "media/raster/raster_image.h"

namespace bench_scene {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A software image cleared to 0, released with the object.
struct Image {
  RasterImgView view{};
  Image(int width, int height, int kind, int palette = 0, int alpha = 0) {
    InitRasterImg(&view, width, height, -1, 0, kind, palette, alpha, 0, nullptr);
    ClearRasterImgRect(&view, nullptr, 0);
  }
  ~Image() { ReleaseRasterImgView(&view); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
};

// Tables built; the mode with parameter 255 in mode 0 and 128 otherwise; bright white;
// the whole screen as the clip.
inline void SetUpDrawState(int mode) {
  static const int built = BuildBlendTables();
  (void)built;
  g_drawState.BlendMode = mode;
  g_drawState.BlendParam = mode == 0 ? 255 : 128;
  g_drawState.BrightColor = 0x00FFFFFF;
  g_drawState.ClipRect = {0, 0, kWidth, kHeight};
}

// Diamonds of 32 x 16 centred on a staggered grid that covers the screen, each as its
// upper and lower triangle, with texture coordinates that map it onto a 32 x 16 tile.
inline std::vector<TriangleVertex> DiamondTriangles() {
  std::vector<TriangleVertex> v;
  for (int row = 0; row * 8 <= kHeight + 8; ++row) {
    for (int cx = (row % 2) * 16; cx <= kWidth + 16; cx += 32) {
      const int cy = row * 8;
      const TriangleVertex top{cx, cy - 8, 16, 0}, right{cx + 16, cy, 32, 8}, bottom{cx, cy + 8, 16, 16},
          left{cx - 16, cy, 0, 8};
      v.insert(v.end(), {top, right, left, left, right, bottom});
    }
  }
  return v;
}

}  // namespace bench_scene
